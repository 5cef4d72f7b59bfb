#include "vellUI/ComponentFactory.h"
#include "vellUI/DesignView.h"
#include "vellUI/Media.h"
#include "vellUI/QH40Component.h"
#include "vellUI/Widgets.h"
#include "vellUI/core/ComponentType.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace quolt::vellUI;
using namespace quolt::vellUI::core;

namespace {

// The widget class each type name must produce.
bool hasWidgetClass(const std::string& type, juce::Component* c)
{
    static const std::map<std::string, std::function<bool(juce::Component*)>> classes{
        {"Knob", [](auto* c) { return dynamic_cast<Knob*>(c) != nullptr; }},
        {"Meter", [](auto* c) { return dynamic_cast<Meter*>(c) != nullptr; }},
        {"TextToggle", [](auto* c) { return dynamic_cast<TextToggle*>(c) != nullptr; }},
        {"PowerToggle", [](auto* c) { return dynamic_cast<PowerToggle*>(c) != nullptr; }},
        {"CheckBox", [](auto* c) { return dynamic_cast<CheckBoxToggleButton*>(c) != nullptr; }},
        {"TextButton", [](auto* c) { return dynamic_cast<TextButton*>(c) != nullptr; }},
        {"TernaryButton", [](auto* c) { return dynamic_cast<TernaryButton*>(c) != nullptr; }},
        {"TernaryLight", [](auto* c) { return dynamic_cast<TernaryLight*>(c) != nullptr; }},
        {"ValueField", [](auto* c) { return dynamic_cast<ValueField*>(c) != nullptr; }},
        {"LinearSlider", [](auto* c) { return dynamic_cast<LinearSlider*>(c) != nullptr; }},
        {"Label", [](auto* c) { return dynamic_cast<Label*>(c) != nullptr; }},
        {"MultilineText", [](auto* c) { return dynamic_cast<MultilineText*>(c) != nullptr; }},
        {"DropDownMenu", [](auto* c) { return dynamic_cast<DropDownMenu*>(c) != nullptr; }},
        {"TextField", [](auto* c) { return dynamic_cast<TextField*>(c) != nullptr; }},
        {"Panel", [](auto* c) { return dynamic_cast<Panel*>(c) != nullptr; }},
        {"Separator", [](auto* c) { return dynamic_cast<SeparatorComponent*>(c) != nullptr; }},
        {"QH40", [](auto* c) { return dynamic_cast<QH40Component*>(c) != nullptr; }},
        {"CogButton", [](auto* c) { return dynamic_cast<juce::DrawableButton*>(c) != nullptr; }},
        {"CrossButton", [](auto* c) { return dynamic_cast<juce::DrawableButton*>(c) != nullptr; }},
        {"VeltranLogo", [](auto* c) { return dynamic_cast<Logo*>(c) != nullptr; }},
        {"VeskaLogo", [](auto* c) { return dynamic_cast<Logo*>(c) != nullptr; }},
        {"ZirkaLogo", [](auto* c) { return dynamic_cast<Logo*>(c) != nullptr; }},
        {"VeltranSchematicView", [](auto* c) { return dynamic_cast<VeltranSchematicViewImage*>(c) != nullptr; }},
        {"VeltranRoomView", [](auto* c) { return dynamic_cast<VeltranRoomViewImage*>(c) != nullptr; }},
    };
    const auto found = classes.find(type);
    return found != classes.end() && found->second(c);
}

// The records the editor looks up by name, with their types.
std::vector<std::pair<std::string, std::string>> namedRecords(const std::string& design)
{
    std::vector<std::pair<std::string, std::string>> records;
    if (design == "main") {
        records = {{"veltranLogo", "VeltranLogo"}, {"veskaLogo", "VeskaLogo"}, {"zirkaLogo", "ZirkaLogo"},
            {"cogButton", "CogButton"}, {"versionLabel", "Label"}, {"notificationButton", "TextButton"},
            {"setupDropDownMenu", "DropDownMenu"}, {"manualHeadtrackingKnob", "Knob"}, {"oscHeadtrackingKnob", "Knob"},
            {"headtrackingPortTextField", "TextField"}, {"oscStatusTernaryLight", "TernaryLight"},
            {"main_veltranSchematicView", "VeltranSchematicView"}, {"room_veltranRoomView", "VeltranRoomView"},
            {"main_horizontalButton", "TextButton"}, {"main_heightButton", "TextButton"},
            {"main_clearButton", "TextButton"}, {"ambienceSlider", "LinearSlider"},
            {"main_labelAmbience", "Label"}, {"room_labelAmbience", "Label"},
            {"main_ambienceValueField", "ValueField"}, {"room_ambienceValueField", "ValueField"},
            {"hpcProfileDropDownMenu", "DropDownMenu"}, {"hpcLowshelfKnob", "Knob"}, {"hpcHighshelfKnob", "Knob"},
            {"hpcFilterPowerToggle", "PowerToggle"}, {"hpcFilterTextToggle", "TextToggle"},
            {"outputLeftMeter", "Meter"}, {"outputRightMeter", "Meter"}, {"masterGainKnob", "Knob"},
            {"bypassPowerToggle", "PowerToggle"}, {"bypassTextToggle", "TextToggle"}};
        for (const char* area : {"Setup", "Headtracking", "HPC", "Output"})
            for (const char* prefix : {"main_panel", "room_panel"})
                records.emplace_back(std::string(prefix) + area, "Panel");
        for (int n = 1; n <= 12; ++n) {
            const auto ch = "ch" + std::to_string(n);
            records.emplace_back(ch + "SoloTextToggle", "TextToggle");
            records.emplace_back(ch + "MuteTextToggle", "TextToggle");
            records.emplace_back(ch + "Label", "Label");
            records.emplace_back(ch + "Meter", "Meter");
            records.emplace_back("main_ternaryButton_" + std::to_string(n), "TernaryButton");
        }
        for (const char* area : {"main_horizontalButton_Area1", "main_horizontalButton_Area2",
                 "main_horizontalButton_Area3", "main_horizontalButton_Area4", "main_heightButton_Area1"})
            records.emplace_back(area, "");
    } else if (design == "settings") {
        records = {{"qH40", "QH40"}, {"crossButton", "CrossButton"}, {"itdValueField", "ValueField"},
            {"itdMinusTextButton", "TextButton"}, {"itdPlusTextButton", "TextButton"},
            {"resetItdTextButton", "TextButton"}, {"tooltipCheckBox", "CheckBox"}, {"roomViewCheckBox", "CheckBox"},
            {"tooltipTextButton", "TextButton"}, {"roomViewTextButton", "TextButton"},
            {"headCircumferenceValueField", "ValueField"}, {"intertragusDistanceValueField", "ValueField"},
            {"calculateTextButton", "TextButton"}, {"lfeLevelTextButton", "TextButton"},
            {"lfeLevelCheckBox", "CheckBox"}, {"latency128TextToggle", "TextToggle"},
            {"latency256TextToggle", "TextToggle"}, {"latency512TextToggle", "TextToggle"},
            {"latency1024TextToggle", "TextToggle"}, {"cmTextToggle", "TextToggle"}, {"inchTextToggle", "TextToggle"},
            {"itdManualTextButton", "TextButton"}, {"intertragusDistanceLabel", "Label"},
            {"headHeightLabel", "Label"}, {"multilineText", "MultilineText"},
            {"trackerRecentreTextButton", "TextButton"}, {"trackerOscTextToggle", "TextToggle"},
            {"trackerOpentrackTextToggle", "TextToggle"}, {"trackerSmoothingValueField", "ValueField"},
            {"trackerMidiDropDownMenu", "DropDownMenu"}, {"trackerStatus1Label", "Label"},
            {"trackerStatus2Label", "Label"}};
        for (const char* axis : {"Yaw", "Pitch", "Roll"}) {
            records.emplace_back(std::string("trackerInvert") + axis + "CheckBox", "CheckBox");
            records.emplace_back(std::string("trackerInvert") + axis + "TextButton", "TextButton");
        }
    } else if (design == "warning") {
        records = {{"dividerPanel", "Panel"}, {"headlineLabel2", "Label"}, {"multilineText", "MultilineText"}};
    } else {
        records = {{"panel", "Panel"}, {"zirkaLogo", "ZirkaLogo"}, {"label", "Label"}, {"separator", "Separator"},
            {"closePanel", "Panel"}, {"multilineText", "MultilineText"}};
    }
    return records;
}

ComponentPropertySet recordOf(const std::string& type)
{
    ComponentPropertySet properties;
    properties.uuid = "{u}";
    properties.name = "widget";
    properties.typeName = type;
    properties.isVisible = true;
    properties.bounds = {3, 4, 50, 40};
    properties.parameterSet = componentType(type).makeDefault();
    return properties;
}

juce::MouseEvent press(juce::Component& target, juce::ModifierKeys modifiers)
{
    const juce::Point<float> centre = target.getLocalBounds().getCentre().toFloat();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, modifiers, 1.0f, 0.0f, 0.0f,
        0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false);
}

} // namespace

TEST(ComponentFactory, EveryDesignHasItsNamedWidgetsOfTheRightClass)
{
    for (const char* design : {"main", "settings", "warning", "info"}) {
        SCOPED_TRACE(design);
        const auto reader = ComponentFactory::createComponentReader(std::string(media::design(design)));
        EXPECT_EQ(reader->getCanvasPropertySet().size.width, 888);
        EXPECT_EQ(reader->getCanvasPropertySet().size.height, 528);
        DesignView view(*reader);
        for (const auto& [name, type] : namedRecords(design)) {
            auto* widget = view.find(name);
            ASSERT_NE(widget, nullptr) << name;
            if (!type.empty()) {
                EXPECT_TRUE(hasWidgetClass(type, widget)) << name << " should be a " << type;
            }
        }
    }
}

TEST(ComponentFactory, AppliesCommonPropertiesForEveryCatalogueType)
{
    const ComponentFactory factory;
    for (const auto& type : componentTypes()) {
        SCOPED_TRACE(type.name);
        auto properties = recordOf(type.name);
        properties.isVisible = false;
        properties.tooltip = "help";
        properties.accessibility = {true, 7, "title", "description"};
        const auto widget = factory.createComponent(properties);
        EXPECT_EQ(widget->getBounds(), juce::Rectangle<int>(3, 4, 50, 40));
        EXPECT_EQ(widget->getComponentID(), "{u}");
        EXPECT_FALSE(widget->isVisible());
        EXPECT_TRUE(widget->getWantsKeyboardFocus());
        EXPECT_EQ(widget->getExplicitFocusOrder(), 7);
        EXPECT_EQ(widget->getTitle(), "title");
        EXPECT_EQ(widget->getHelpText(), "description");
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(widget.get())) {
            EXPECT_EQ(client->getTooltip(), "help");
        }

        properties.accessibility.enabled = false;
        const auto hidden = factory.createComponent(properties);
        EXPECT_FALSE(hidden->getWantsKeyboardFocus());
        EXPECT_FALSE(hidden->isAccessible());
    }
}

TEST(ComponentFactory, RejectsUnknownTypesAndMismatchedRecords)
{
    const ComponentFactory factory;
    auto properties = recordOf("Knob");
    properties.typeName = "Gizmo";
    EXPECT_THROW(factory.createComponent(properties), std::runtime_error);
    properties.typeName = "Meter"; // with a knob's record
    EXPECT_THROW(factory.createComponent(properties), std::bad_any_cast);
}

TEST(TernaryButton, ClicksChooseTheStateAndSetStateTellsOnlyOnChange)
{
    struct Recorder : TernaryButton::Listener {
        std::vector<TernaryButton::State> states;
        void ternaryStateChanged(TernaryButton::State state) override { states.push_back(state); }
    } recorder;
    TernaryButton button(TernaryButtonParameterSet{});
    button.setBounds(0, 0, 40, 40);
    button.addListener(&recorder);
    using State = TernaryButton::State;
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    const auto middle = juce::ModifierKeys(juce::ModifierKeys::middleButtonModifier);
    const auto controlLeft = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    struct Step {
        juce::ModifierKeys modifiers;
        State expected;
    };
    for (const auto& step : {Step{left, State::one}, Step{left, State::zero}, Step{left, State::one},
             Step{right, State::two}, Step{middle, State::two}, Step{controlLeft, State::zero}, Step{controlLeft, State::two}}) {
        button.mouseDown(press(button, step.modifiers));
        EXPECT_EQ(button.getState(), step.expected);
    }
    EXPECT_EQ(recorder.states, (std::vector<State>{State::one, State::zero, State::one, State::two, State::zero, State::two}));

    recorder.states.clear();
    button.setState(State::two);
    EXPECT_TRUE(recorder.states.empty());
    button.setState(State::one);
    EXPECT_EQ(recorder.states, (std::vector<State>{State::one}));
    button.removeListener(&recorder);
}

TEST(SliderText, KnobAndValueFieldFormatTheirValues)
{
    KnobParameterSet knob;
    knob.decimalCount = 1;
    knob.unit = " dB";
    EXPECT_EQ(knobValueText(0.04, knob), "0.0 dB");
    EXPECT_EQ(knobValueText(-0.04, knob), "0.0 dB");
    EXPECT_EQ(knobValueText(-3.25, knob), "-3.2 dB");
    knob.showKiloUnits = true;
    knob.numberOfDigits = 3;
    knob.unit = "Hz";
    EXPECT_EQ(knobValueText(12500.0, knob), "12.5kHz");
    EXPECT_EQ(knobValueText(1000.0, knob), "1.00kHz");
    EXPECT_EQ(knobValueText(250.0, knob), "250Hz");

    ValueFieldParameterSet field;
    field.decimalCount = 0;
    field.unit = " %";
    ValueField valueField(field);
    EXPECT_EQ(valueField.getTextFromValue(45.4), "45 %");
    EXPECT_DOUBLE_EQ(valueField.getValueFromText("61.5 cm"), 61.5);
}

TEST(QH40Component, OutsideChangeShowsTheOutlineThenFadesOut)
{
    QH40ParameterSet record;
    record.visibilityHoldTime = 0.1f; // 3 ticks
    record.fadeOutTime = 0.1f;        // about three ticks of 33 ms
    QH40Component head(record);
    head.setBounds(0, 0, 130, 260);

    head.setValue(100); // shown already: nothing starts
    EXPECT_EQ(head.getAnimationState(), QH40Component::AnimationState::idle);
    EXPECT_EQ(head.getOutlineOpacity(), 0.0f);
    EXPECT_EQ(head.getOutlineBounds(), juce::Rectangle<int>(0, 0, 100, 200).withCentre({65, 130}));

    head.setValue(130);
    EXPECT_EQ(head.getAnimationState(), QH40Component::AnimationState::fadeIn);
    EXPECT_EQ(head.getOutlineOpacity(), 1.0f);
    EXPECT_EQ(head.getValue(), 130);
    head.resized(); // the slider's change reaches the layout from the message loop
    EXPECT_EQ(head.getOutlineBounds(), juce::Rectangle<int>(0, 0, 130, 260)); // at the maximum it fills the widget

    head.tick(); // already opaque: on to holding
    EXPECT_EQ(head.getAnimationState(), QH40Component::AnimationState::hold);
    for (int i = 0; i < 4; ++i)
        head.tick();
    EXPECT_EQ(head.getAnimationState(), QH40Component::AnimationState::fadeOut);
    float previous = head.getOutlineOpacity();
    int ticks = 0;
    while (head.getAnimationState() == QH40Component::AnimationState::fadeOut && ticks < 10) {
        head.tick();
        EXPECT_LT(head.getOutlineOpacity(), previous);
        previous = head.getOutlineOpacity();
        ++ticks;
    }
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(head.getOutlineOpacity(), 0.0f);
    EXPECT_EQ(head.getAnimationState(), QH40Component::AnimationState::idle);
}

TEST(LinearSlider, PressesOnlyNearTheTrackMoveIt)
{
    LinearSliderParameterSet record;
    record.thumbRadius = 10; // track from x 10 to 190; presses count from x 5 to 195
    LinearSlider slider(record);
    slider.setBounds(0, 0, 200, 30);
    slider.setValue(50.0, juce::dontSendNotification);
    const auto pressAt = [&slider](float x) {
        const juce::Point<float> at{x, 15.0f};
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), at,
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider,
            now, at, now, 1, false);
        slider.mouseDown(event);
        slider.mouseUp(event);
    };
    pressAt(2.0f);
    EXPECT_DOUBLE_EQ(slider.getValue(), 50.0);
    pressAt(198.0f);
    EXPECT_DOUBLE_EQ(slider.getValue(), 50.0);
    pressAt(190.0f);
    EXPECT_NEAR(slider.getValue(), 100.0, 1.0);
    pressAt(7.0f);
    EXPECT_NEAR(slider.getValue(), 0.0, 1.0);
}
