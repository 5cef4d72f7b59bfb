#include "editor/Overlays.h"

#include "core/MessageThreadRelay.h"
#include "core/TrackerSettingsPresenters.h"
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
                                                   const core::IFactory& factory, TrackerInputs& trackerInputs,
                                                   core::IPinger& pinger)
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

    bindTracker(settingsOpen, factory, preferences.getTrackerSettingsValue(), trackerInputs, pinger);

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

void SettingsOverlayComponent::bindTracker(core::IBoolValue& settingsOpen, const core::IFactory& factory,
                                           core::TrackerSettingsValue& settings, TrackerInputs& inputs,
                                           core::IPinger& pinger)
{
    // The tracker settings change on the message thread only, so their presenters hear them directly;
    // the open flag reaches the MIDI menu through the relay like every other value.
    using Option = core::TrackerOptionPresenter::Option;
    const auto bindOption = [this, &settings](const char* name, Option option) {
        addPresenter(std::make_unique<core::TrackerOptionPresenter>(
            std::make_unique<ToggleButton>(find<juce::Button>(name)), settings, option));
    };
    bindOption("trackerOscTextToggle", &core::TrackerSettings::oscEnabled);
    bindOption("trackerOpentrackTextToggle", &core::TrackerSettings::opentrackEnabled);
    // Each axis has a check box and its text, one preference that hovers and presses together.
    for (const auto& [axis, option] : {std::pair{"Yaw", &core::TrackerSettings::invertYaw},
                                       std::pair{"Pitch", &core::TrackerSettings::invertPitch},
                                       std::pair{"Roll", &core::TrackerSettings::invertRoll}}) {
        std::vector<std::unique_ptr<core::IButton>> pair;
        for (const auto* kind : {"CheckBox", "TextButton"}) {
            const auto name = std::string("trackerInvert") + axis + kind;
            bindOption(name.c_str(), option);
            pair.push_back(std::make_unique<Button>(find<juce::Button>(name.c_str())));
        }
        addSynchronizer(factory.createButtonStateSynchronizer(std::move(pair)));
    }

    auto& smoothing = find<vellUI::ValueField>("trackerSmoothingValueField");
    smoothing.setRange(0.0, core::TrackerSettings::maximumSmoothingMs, 1.0);
    addPresenter(std::make_unique<core::TrackerSmoothingPresenter>(std::make_unique<ValueField>(smoothing), settings));
    addPresenter(core::makeRelayedPresenter<core::TrackerMidiInputPresenter>(
        factory.getMessageThreadRelay(), std::make_unique<DropDownMenu>(find<juce::ComboBox>("trackerMidiDropDownMenu")),
        settings, settingsOpen, [&inputs] { return inputs.availableMidiInputs(); }));
    addPresenter(std::make_unique<core::TrackerRecentrePresenter>(
        std::make_unique<Button>(find<juce::Button>("trackerRecentreTextButton")), [&inputs] { inputs.recentre(); }));

    std::unique_ptr<core::ILabel> lines[2];
    for (int n = 0; n < 2; ++n) {
        auto& label = find<juce::Label>("trackerStatus" + juce::String(n + 1) + "Label");
        // Elided rather than squeezed when too long.
        label.setMinimumHorizontalScale(1.0f);
        lines[n] = std::make_unique<Label>(label);
    }
    addPresenter(std::make_unique<core::TrackerStatusPresenter>(std::move(lines[0]), std::move(lines[1]), pinger,
                                                                [&inputs] { return inputs.describe(); }));
}

} // namespace quolt::mirova
