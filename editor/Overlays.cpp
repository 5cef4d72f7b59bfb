#include "editor/Overlays.h"

#include "editor/Adapters.h"
#include "vellUI/ComponentFactory.h"
#include "vellUI/Media.h"
#include "vellUI/QH40Component.h"
#include "vellUI/core/ComponentType.h"
#include "vellserial/path/Path.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quolt::mirova {

OverlayComponent::~OverlayComponent()
{
    presenters.clear();
    synchronizers.clear();
}

void OverlayComponent::paint(juce::Graphics& g) { g.fillAll(background); }

void OverlayComponent::build(const vellUI::core::IComponentReader& reader)
{
    try {
        background = juce::Colour(vellUI::core::text::toColour(reader.getCanvasPropertySet().color));
    } catch (const std::logic_error&) {
        background = juce::Colours::black.withAlpha(0.85f);
    }
    const auto& canvas = reader.getCanvasPropertySet().size;
    setBounds(getX(), getY(), canvas.width, canvas.height);

    const vellUI::ComponentFactory factory;
    for (const auto& record : reader.get()) {
        widgets.push_back(factory.createComponent(record));
        auto& widget = *widgets.back();
        widget.setComponentID(juce::String::fromUTF8(record.name.c_str()));
        // Every record of an overlay is shown, whatever its design says.
        widget.setVisible(true);
        addAndMakeVisible(widget);
    }
}

SettingsOverlayComponent::SettingsOverlayComponent(ISettingsPropertiesHolder& holder, core::IBoolValue& settingsOpen,
                                                   const core::IFactory& factory)
    : path(std::make_unique<core::Path>()), opener(factory.createFileOpener())
{
    using namespace core::Constants;
    build(*vellUI::ComponentFactory::createComponentReader(std::string(vellUI::media::design("settings"))));
    auto& preferences = holder.getPersistentPropertySet();

    setVisible(false);
    addPresenter(factory.createComponentVisibilityPresenter(std::make_unique<Showable>(*this), settingsOpen));
    addPresenter(factory.createVisibilityButtonPresenter(std::make_unique<Button>(find<juce::Button>("crossButton")),
                                                         settingsOpen));

    // A check box and its text are two click targets of one preference; they hover and press together.
    const auto bindPair = [this, &factory](const char* box, const char* text, core::IBoolValue& value, bool lfe) {
        std::vector<std::unique_ptr<core::IButton>> pair;
        for (const auto* name : {box, text}) {
            auto& button = find<juce::Button>(name);
            auto toggle = std::make_unique<ToggleButton>(button);
            addPresenter(lfe ? factory.createLFEGainBoostEnablementPresenter(std::move(toggle), value)
                             : factory.createVisibilityTogglePresenter(std::move(toggle), value));
            pair.push_back(std::make_unique<Button>(button));
        }
        addSynchronizer(factory.createButtonStateSynchronizer(std::move(pair)));
    };
    bindPair("tooltipCheckBox", "tooltipTextButton", preferences.getTooltipsEnabledValue(), false);
    bindPair("roomViewCheckBox", "roomViewTextButton", preferences.getRoomViewEnabledValue(), false);
    bindPair("lfeLevelCheckBox", "lfeLevelTextButton", preferences.getLFEGainBoostEnabledValue(), true);

    std::vector<std::pair<std::unique_ptr<core::IToggleButton>, int>> latencyToggles;
    for (const unsigned long samples : engine::latencyChoices) {
        const auto name = "latency" + std::to_string(samples) + "TextToggle";
        latencyToggles.emplace_back(std::make_unique<ToggleButton>(find<juce::Button>(name.c_str())),
                                    static_cast<int>(samples));
    }
    addPresenter(factory.createChoiceTogglesPresenter(std::move(latencyToggles), preferences.getLatencyValue()));

    addPresenter(factory.createHelpButtonPresenter(
        std::make_unique<TextButton>(find<juce::Button>("itdManualTextButton")),
        *path, *opener));

    auto& itd = preferences.getItdScaleFactorValue();
    addPresenter(factory.createITDDecrementButtonPresenter(
        std::make_unique<TextButton>(find<juce::Button>("itdMinusTextButton")), itd));
    addPresenter(factory.createITDIncrementButtonPresenter(
        std::make_unique<TextButton>(find<juce::Button>("itdPlusTextButton")), itd));
    addPresenter(factory.createITDResetButtonPresenter(
        std::make_unique<TextButton>(find<juce::Button>("resetItdTextButton")), itd));
    auto& itdField = find<vellUI::ValueField>("itdValueField");
    itdField.setRange(ITD::minimum, ITD::maximum, 1.0);
    addPresenter(factory.createITDValueFieldPresenter(std::make_unique<Slider>(itdField), itd));
    addPresenter(factory.createITDQH40Presenter(std::make_unique<QH40>(find<vellUI::QH40Component>("qH40")), itd));

    auto& unit = preferences.getUnitChoiceValue();
    auto& circumference = preferences.getHeadCircumferenceValue();
    auto& intertragus = preferences.getIntertragusDistanceValue();
    addPresenter(factory.createConvertibleLengthPresenter(
        std::make_unique<ValueField>(find<vellUI::ValueField>("headCircumferenceValueField")), circumference, unit,
        ITD::minimumHeadCircumferenceCm, ITD::maximumHeadCircumferenceCm));
    addPresenter(factory.createConvertibleLengthPresenter(
        std::make_unique<ValueField>(find<vellUI::ValueField>("intertragusDistanceValueField")), intertragus, unit,
        ITD::minimumIntertragusDistanceCm, ITD::maximumIntertragusDistanceCm));
    addPresenter(factory.createITDCalculatorPresenter(
        std::make_unique<TextButton>(find<juce::Button>("calculateTextButton")), circumference, intertragus, itd, unit));
    addPresenter(factory.createUnitPresenter(std::make_unique<ToggleButton>(find<juce::Button>("cmTextToggle")),
                                             std::make_unique<ToggleButton>(find<juce::Button>("inchTextToggle")),
                                             unit));
    addPresenter(factory.createHeadMeasurementPresenter(std::make_unique<Label>(find<juce::Label>("headHeightLabel")),
                                                        unit, ITD::referenceHeadHeightCm));
    addPresenter(factory.createHeadMeasurementPresenter(
        std::make_unique<Label>(find<juce::Label>("intertragusDistanceLabel")), unit, ITD::referenceIntertragusDistanceCm));
}

} // namespace quolt::mirova
