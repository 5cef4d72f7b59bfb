/*
 * Builds juce components from serialized component descriptions. A table keyed by type name holds
 * one builder per widget type, and each builder checks that the description's parameter set has
 * the type its widget needs before constructing it. createComponent then applies the shared
 * properties: bounds, ID, name, visibility, accessibility and tooltip. createComponentReader
 * parses XML into a component manager from which callers read those descriptions.
 */
#include "vellUI/ComponentFactory.h"

#include "vellUI/Artwork.h"
#include "vellUI/Colors.h"
#include "vellUI/ComponentSerializer.h"
#include "vellUI/QH40Component.h"
#include "vellUI/Widgets.h"

#include <any>
#include <functional>
#include <map>

namespace quolt::vellUI {

namespace {

using Builder = std::function<std::unique_ptr<juce::Component>(const core::ComponentPropertySet&)>;

// Used for widgets built from a parameter set. std::any_cast to a reference throws
// std::bad_any_cast when the description carries a different type.
template <class Widget, class ParameterSet>
Builder with()
{
    return [](const core::ComponentPropertySet& properties) -> std::unique_ptr<juce::Component> {
        return std::make_unique<Widget>(std::any_cast<const ParameterSet&>(properties.parameterSet));
    };
}

// Used for widgets without parameters; the cast only checks that the description carries an
// EmptyParameterSet. The constructor arguments are captured by value and passed to every widget
// built from this row.
template <class Widget, class... Arguments>
Builder plain(Arguments... arguments)
{
    return [=](const core::ComponentPropertySet& properties) -> std::unique_ptr<juce::Component> {
        (void)std::any_cast<const core::EmptyParameterSet&>(properties.parameterSet);
        return std::make_unique<Widget>(arguments...);
    };
}

// Each button gets a newly made look of the given type, and the description's name is passed to
// IconButton.
template <class Look>
Builder iconButton()
{
    return [](const core::ComponentPropertySet& properties) -> std::unique_ptr<juce::Component> {
        (void)std::any_cast<const core::EmptyParameterSet&>(properties.parameterSet);
        return std::make_unique<IconButton>(juce::String::fromUTF8(properties.name.c_str()), std::make_unique<Look>());
    };
}

// Icon buttons that no design of this plug-in uses share one look made of a plain icon.
class PlainIconLookAndFeel final : public internal::DrawableButtonLookAndFeel {
public:
    // Passes the base class three drawings of the same icon, in light grey, white and the light
    // fill-bar colour, in that order.
    explicit PlainIconLookAndFeel(artwork::Icon icon)
        : DrawableButtonLookAndFeel(artwork::iconDrawing(icon, Colors::lightGray),
            artwork::iconDrawing(icon, juce::Colours::white), artwork::iconDrawing(icon, Colors::fillbarLight))
    {
    }
};

Builder plainIconButton(artwork::Icon icon)
{
    return [icon](const core::ComponentPropertySet& properties) -> std::unique_ptr<juce::Component> {
        (void)std::any_cast<const core::EmptyParameterSet&>(properties.parameterSet);
        return std::make_unique<IconButton>(juce::String::fromUTF8(properties.name.c_str()),
            std::make_unique<PlainIconLookAndFeel>(icon));
    };
}

// The drawing is null when the build carries no such file; Logo receives it together with the word
// mark.
Builder logo(const char* file, const char* wordMark)
{
    return [file, wordMark](const core::ComponentPropertySet& properties) -> std::unique_ptr<juce::Component> {
        (void)std::any_cast<const core::EmptyParameterSet&>(properties.parameterSet);
        return std::make_unique<Logo>(artwork::drawing(file), wordMark);
    };
}

const std::map<std::string, Builder>& builders()
{
    // A function-local static, built once on the first call. Several type names map to one widget
    // with different arguments, as with TrianglePad and the filter icons.
    static const std::map<std::string, Builder> table{
        {"VeltranRoomView", plain<VeltranRoomViewImage>()},
        {"VeltranSchematicView", plain<VeltranSchematicViewImage>()},
        {"TernaryButton", with<TernaryButton, core::TernaryButtonParameterSet>()},
        {"TernaryLight",
            [](const core::ComponentPropertySet& properties) -> std::unique_ptr<juce::Component> {
                return std::make_unique<TernaryLight>(juce::String::fromUTF8(properties.name.c_str()),
                    std::any_cast<const core::TernaryLightParameterSet&>(properties.parameterSet));
            }},
        {"TextButton", with<TextButton, core::TextButtonParameterSet>()},
        {"Label", with<Label, core::LabelParameterSet>()},
        {"MultilineText", with<MultilineText, core::MultilineTextParameterSet>()},
        {"Separator", plain<SeparatorComponent>()},
        {"CogButton", iconButton<internal::CogButtonLookAndFeel>()},
        {"CrossButton", iconButton<internal::CrossButtonLookAndFeel>()},
        {"MusicNoteButton", plainIconButton(artwork::Icon::musicNote)},
        {"LeftArrowButton", plainIconButton(artwork::Icon::leftArrow)},
        {"RightArrowButton", plainIconButton(artwork::Icon::rightArrow)},
        {"IconLinkButton", plainIconButton(artwork::Icon::link)},
        {"DimmerComponent", plain<DimmerComponent>()},
        {"TextField", with<TextField, core::TextFieldParameterSet>()},
        {"RotarySlider", plain<RotarySlider>()},
        {"ComboBox", plain<ComboBox>()},
        {"DropDownMenu", with<DropDownMenu, core::DropDownMenuParameterSet>()},
        {"TextToggle", with<TextToggle, core::TextToggleParameterSet>()},
        {"OutlinedTextToggle", with<OutlinedTextToggle, core::TextToggleParameterSetBasic>()},
        {"DisclosureTriangle", plain<DisclosureTriangleToggleButton>()},
        {"CheckBox", with<CheckBoxToggleButton, core::CheckBoxParameterSet>()},
        {"VisualizerToggle", with<VisualizerToggle, core::TextToggleParameterSetBasic>()},
        {"PowerToggle", with<PowerToggle, core::PowerToggleParameterSet>()},
        {"Knob", with<Knob, core::KnobParameterSet>()},
        {"QH40", with<QH40Component, core::QH40ParameterSet>()},
        {"Line", with<Line, core::LineParameterSet>()},
        {"LinearSlider", with<LinearSlider, core::LinearSliderParameterSet>()},
        {"Panel", with<Panel, core::PanelParameterSet>()},
        {"TrianglePad", plain<TrianglePad>(false)},
        {"TrianglePadMicro", plain<TrianglePad>(true)},
        {"Meter", with<Meter, core::MeterParameterSet>()},
        {"ValueField", with<ValueField, core::ValueFieldParameterSet>()},
        {"LowShelfFilterIcon", plain<FilterIcon>(FilterIcon::Shape::lowShelf)},
        {"BellFilterIcon", plain<FilterIcon>(FilterIcon::Shape::bell)},
        {"HighShelfFilterIcon", plain<FilterIcon>(FilterIcon::Shape::highShelf)},
        {"VeltranLogo", logo("veltran_logo.svg", "VELTRAN")},
        {"ZirkaLogo", logo("zirka_logo.svg", "ZIRKA")},
        {"VeskaLogo", logo("veska_logo.svg", "VESKA")},
    };
    return table;
}

} // namespace

std::unique_ptr<juce::Component> ComponentFactory::createComponent(const core::ComponentPropertySet& properties) const
{
    const auto& table = builders();
    // A type name must match a row exactly; an unknown one throws before any component exists.
    const auto builder = table.find(properties.typeName);
    if (builder == table.end())
        throw std::runtime_error("ComponentFactory: unknown type");

    auto component = builder->second(properties);
    // These properties are applied after construction, so they override whatever a widget's
    // constructor set for them.
    component->setBounds(properties.bounds.x, properties.bounds.y, properties.bounds.width, properties.bounds.height);
    component->setComponentID(juce::String::fromUTF8(properties.uuid.c_str()));
    component->setName(juce::String::fromUTF8(properties.name.c_str()));
    component->setVisible(properties.isVisible);

    const auto& accessibility = properties.accessibility;
    // A component that is not accessible also takes no keyboard focus. Focus order, title and
    // description are set only when it is accessible, and the description doubles as the help
    // text.
    component->setAccessible(accessibility.enabled);
    component->setWantsKeyboardFocus(accessibility.enabled);
    if (accessibility.enabled) {
        component->setExplicitFocusOrder(accessibility.order);
        component->setTitle(juce::String::fromUTF8(accessibility.title.c_str()));
        component->setDescription(juce::String::fromUTF8(accessibility.description.c_str()));
        component->setHelpText(juce::String::fromUTF8(accessibility.description.c_str()));
    }
    // Only widgets that accept tooltips get one; for the rest the description's tooltip is
    // ignored.
    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*>(component.get()))
        tooltipClient->setTooltip(juce::String::fromUTF8(properties.tooltip.c_str()));
    return component;
}

std::unique_ptr<core::IComponentReader> ComponentFactory::createComponentReader(const std::string& xml)
{
    // The manager is filled by ComponentSerializer and returned through its reader interface, and
    // the caller owns it.
    auto manager = std::make_unique<core::ComponentManager>();
    ComponentSerializer(*manager).deserialize(xml);
    return manager;
}

} // namespace quolt::vellUI
