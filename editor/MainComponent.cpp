/*
 * Builds the editor's content from a design reader. Records whose names start with main_ or room_
 * go to two speaker views, and the rest become widgets of the main view. Each widget the code
 * needs is looked up by name and tied to the processor through APVTS attachments, factory
 * presenters over adapters, or synchronizers. The build steps run in a fixed order because find
 * sees only direct children of the main view, plus the main speaker view once buildSpeakerSelector
 * has made it. Meters and values changed on other threads are refreshed by the alternating pinger.
 */
#include "editor/MainComponent.h"

#include "core/MessageThreadRelay.h"
#include "editor/Adapters.h"
#include "engine/params/ParameterIds.h"
#include "services/host/ParameterAdapters.h"
#include "services/PreferenceHandler.h"
#include "services/UpdateSettings.h"
#include "vellUI/ComponentFactory.h"
#include "vellUI/Media.h"
#include "vellUI/core/ComponentType.h"

#include <typeinfo>

namespace quolt::mirova {

namespace {

// Period of both pinger channels; 16 ms gives about 62 pings a second.
constexpr int meterPeriodMs = 16;
// Level returned when there is no analyzer or no element at the asked index, with both fields at
// -96.
const engine::Level restingLevel{-96.0f, -96.0f};

// Parses the canvas colour text. Any std::logic_error from the parser, including
// std::invalid_argument and std::out_of_range, gives black instead of aborting construction.
juce::Colour canvasColour(const std::string& text)
{
    try {
        return juce::Colour(vellUI::core::text::toColour(text));
    } catch (const std::logic_error&) {
        return juce::Colours::black;
    }
}

// Joins prefix, channel number and suffix: ("ch", 3, "Label") gives "ch3Label", and
// ("channelstrip_", 2, "") gives "channelstrip_2".
juce::String channelName(const char* prefix, std::size_t channel, const char* suffix)
{
    return juce::String(prefix) + juce::String(static_cast<int>(channel)) + suffix;
}

} // namespace

// Creates one widget per record and shows each one whatever the record's visibility flag says. It
// covers the whole canvas so that record positions stay in canvas coordinates.
SpeakerViewComponent::SpeakerViewComponent(core::Size size,
                                           const std::vector<vellUI::core::ComponentPropertySet>& records)
{
    const vellUI::ComponentFactory factory;
    for (const auto& record : records) {
        widgets.push_back(factory.createComponent(record));
        auto& widget = *widgets.back();
        widget.setComponentID(juce::String::fromUTF8(record.name.c_str()));
        widget.setVisible(true);
        addAndMakeVisible(widget);
    }
    setBounds(0, 0, size.width, size.height);
}

// Linear search in creation order, so when two widgets share a name the first one created is
// returned.
juce::Component* SpeakerViewComponent::find(const juce::String& name) const
{
    for (const auto& widget : widgets) {
        if (widget->getName() == name) {
            return widget.get();
        }
    }
    return nullptr;
}

// Checked lookup. A missing name and a widget of another type both end in std::bad_cast, so a
// design that does not match the code aborts the constructor.
template <typename Widget>
Widget& MainComponent::findAs(const juce::String& name) const
{
    if (auto* widget = dynamic_cast<Widget*>(&find(name))) {
        return *widget;
    }
    throw std::bad_cast();
}

// Searches only the main view's direct children, then the main speaker view if it exists. Widgets
// moved into a channel strip, or present only in the room view, are never found here.
juce::Component& MainComponent::find(const juce::String& name) const
{
    for (auto* child : mainView.getChildren()) {
        if (child->getName() == name) {
            return *child;
        }
    }
    if (mainSpeakerView != nullptr) {
        if (auto* widget = mainSpeakerView->find(name)) {
            return *widget;
        }
    }
    throw std::bad_cast();
}

// Returns a poller that a meter presenter calls on each ping. It asks the processor for the
// analyzer every time, since there may be none. The member pointer selects input or output levels:
// with two output elements, index 1 yields the second and index 2 yields the resting level.
std::function<engine::Level()> MainComponent::levelSource(Levels levels, std::size_t index) const
{
    return [this, levels, index] {
        if (const auto* analyzer = processor.getAnalyzer()) {
            const auto all = (analyzer->*levels)();
            if (index < all.size()) {
                return all[index];
            }
        }
        return restingLevel;
    };
}

// Creates one adapter per channel for the parameters channelState(1) to channelState(size) and
// returns raw pointers to them. The adapters stay owned by channelStateValues, so every call adds
// a fresh set that lives until destruction.
core::ChannelStateValues MainComponent::makeChannelStateValues()
{
    core::ChannelStateValues values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        channelStateValues.push_back(std::make_unique<ChannelStateChoiceParameter>(
            parameters, params::channelState(i + 1)));
        values[i] = channelStateValues.back().get();
    }
    return values;
}

// Each call adds a new setup-parameter adapter, owned by choiceValues, so every presenter gets its
// own instance.
core::IChoiceValue<unsigned long>& MainComponent::makeSetupValue()
{
    choiceValues.push_back(std::make_unique<ChoiceParameter>(parameters, params::setup));
    return *choiceValues.back();
}

MainComponent::MainComponent(IProcessor& processor_, const vellUI::core::IComponentReader& reader,
                             const core::IFactory& factory_)
    : processor(processor_),
      parameters(processor_.getAudioProcessorValueTreeState()),
      factory(factory_),
      background(canvasColour(reader.getCanvasPropertySet().color)),
      versionVisible(factory.createBoolValue(false)),
      settingsOpen(factory.createBoolValue(false)),
      infoOpen(factory.createBoolValue(false))
{
    // The canvas size sets the bounds of this component, the main view and both speaker views.
    // Scaling is applied later through a transform, not by resizing.
    const auto& canvas = reader.getCanvasPropertySet().size;
    const core::Size canvasSize{canvas.width, canvas.height};
    setBounds(0, 0, canvas.width, canvas.height);
    mainView.setBounds(0, 0, canvas.width, canvas.height);
    addAndMakeVisible(mainView);
    presenters.push_back(factory.createMainViewPresenter(std::make_unique<mirova::Component>(mainView), *settingsOpen,
                                                        *infoOpen, processor.getIsAudioConfigurationValidValue()));

    std::vector<vellUI::core::ComponentPropertySet> mainRecords;
    std::vector<vellUI::core::ComponentPropertySet> roomRecords;
    const vellUI::ComponentFactory widgetFactory;
    // rfind at position 0 matches only at the start, so these are prefix tests. Other records
    // become main-view widgets whose visibility follows the record's flag.
    for (const auto& record : reader.get()) {
        if (record.name.rfind("main_", 0) == 0) {
            mainRecords.push_back(record);
        } else if (record.name.rfind("room_", 0) == 0) {
            roomRecords.push_back(record);
        } else {
            widgets.push_back(widgetFactory.createComponent(record));
            mainView.addChildComponent(*widgets.back());
            widgets.back()->setVisible(record.isVisible);
        }
    }

    auto& setupMenu = findAs<juce::ComboBox>("setupDropDownMenu");
    // Item IDs start at 1 because JUCE reserves 0 for no selection. The items follow the
    // parameter's value strings in order, which the attachment relies on when it maps choices by
    // index.
    setupMenu.addItemList(parameters.getParameter(params::setup)->getAllValueStrings(), 1);
    comboBoxAttachments.push_back(
        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(parameters, params::setup, setupMenu));
    // After the attachment: a combo box calls the listener added last first, so the presenter hears
    // the user's choice before the attachment writes it to the parameter.
    presenters.push_back(factory.createSpeakerSetupPresenter(std::make_unique<DropDownMenu>(setupMenu), makeSetupValue(),
                                                            processor.getInputChannelCountValue(),
                                                            makeChannelStateValues(), processor.getSpeakerSetups()));

    // Moves each channel's solo, mute, label and meter into a strip container, after which find no
    // longer reaches them. Any other lookup of those widgets must therefore come before this call.
    buildChannelStrips();

    // Parented to this component; it returns empty tips while the tooltips preference is off.
    tooltipWindow = std::make_unique<TooltipWindow>(*this, processor.getPersistentPropertySet().getTooltipsEnabledValue());

    buildOutputSection();

    buildHeadTracking();

    auto& versionLabel = findAs<juce::Label>("versionLabel");
    versionLabel.setText(JucePlugin_VersionString, juce::dontSendNotification);
    // Hidden at first. The logo click presenter below toggles versionVisible, and the visibility
    // presenter follows that value.
    versionLabel.setVisible(false);
    presenters.push_back(
        factory.createComponentVisibilityPresenter(std::make_unique<Label>(versionLabel), *versionVisible));
    presenters.push_back(factory.createMouseClickPresenter(
        std::make_unique<Clickable>(find("veltranLogo"), Clickable::Trigger::downAndUp), *versionVisible));

    // The release service and the download page are settings; without an address nothing is asked.
    const auto updateSettings = UpdateSettings::load(PreferenceHandler::getInstance().getFile());
    newestVersionRetriever = std::make_unique<NewestVersionRetriever>(updateSettings, JucePlugin_VersionString);
    downloadPage = std::make_unique<WebPage>(updateSettings.downloadPageUrl.toStdString());
    auto& notificationButton = findAs<juce::Button>("notificationButton");
    presenters.push_back(
        factory.createUrlButtonPresenter(std::make_unique<Button>(notificationButton), *downloadPage));
    presenters.push_back(factory.createNotificationVisibilityPresenter(std::make_unique<Showable>(notificationButton),
                                                                       *newestVersionRetriever));

    // From here on find also reaches main_ widgets, which the main_ambienceValueField lookup just
    // below depends on.
    buildSpeakerSelector(mainRecords, roomRecords, canvasSize);

    // The panel slider and the main speaker view's value field share the ambience parameter
    // through separate attachments.
    for (const auto* name : {"ambienceSlider", "main_ambienceValueField"}) {
        sliderAttachments.push_back(std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            parameters, params::ambience, findAs<juce::Slider>(name)));
    }
    // The room view's field is optional. A missing widget, or one that is not a slider, is skipped
    // instead of throwing as findAs would.
    if (auto* roomField = dynamic_cast<juce::Slider*>(roomSpeakerView->find("room_ambienceValueField"))) {
        sliderAttachments.push_back(
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(parameters, params::ambience, *roomField));
    }

    presenters.push_back(factory.createRoomViewVisibilityPresenter(
        std::make_unique<View>(*mainSpeakerView), std::make_unique<View>(*roomSpeakerView),
        processor.getPersistentPropertySet().getRoomViewEnabledValue()));

    wireOverlays();

    // Values changed on other threads reach the presenters when the relay polls, on each ping.
    pinger.first().addListener(&factory.getMessageThreadRelay());
    pinger.start(meterPeriodMs);
}

// Collects an adapter for each strip and each label in arrays indexed by channel minus one. Both
// arrays go to one presenter, together with a setup value, the speaker setups and the input
// channel count.
void MainComponent::buildChannelStrips()
{
    std::array<std::unique_ptr<core::IComponent>, core::Constants::channelCount> strips;
    std::array<std::unique_ptr<core::ILabel>, core::Constants::channelCount> labels;
    for (std::size_t channel = 1; channel <= core::Constants::channelCount; ++channel) {
        auto& solo = findAs<juce::Button>(channelName("ch", channel, "SoloTextToggle"));
        auto& mute = findAs<juce::Button>(channelName("ch", channel, "MuteTextToggle"));
        // Each channel gets its own channel-state adapter, kept in channelStateValues, for its
        // solo/mute presenter.
        channelStateValues.push_back(std::make_unique<ChannelStateChoiceParameter>(
            parameters, params::channelState(channel)));
        presenters.push_back(factory.createSoloMuteButtonPresenter(
            std::make_unique<ToggleButton>(solo), std::make_unique<ToggleButton>(mute), *channelStateValues.back()));

        auto& label = findAs<juce::Label>(channelName("ch", channel, "Label"));
        auto& meter = findAs<vellUI::Meter>(channelName("ch", channel, "Meter"));
        const auto index = channel - 1;
        // Input meters ping on the pinger's first channel; the output meters use the second.
        presenters.push_back(factory.createMeterPresenter(std::make_unique<Meter>(meter), pinger.first(),
                                                          levelSource(&engine::IAnalyzer::getInputLevels, index)));

        // The strip container: the smallest box around its four widgets, which keep their place on screen.
        auto strip = std::make_unique<juce::Component>(channelName("channelstrip_", channel, "").toStdString());
        // The strip ignores clicks itself but passes them on to its children, so the widgets stay
        // usable.
        strip->setInterceptsMouseClicks(false, true);
        juce::Component* members[] = {&solo, &mute, &label, &meter};
        // Union of the four bounds. For solo at (10, 20, 30×10) and meter at (10, 40, 30×100), the
        // box is (10, 20, 30×120).
        juce::Rectangle<int> box = solo.getBounds();
        for (auto* member : members) {
            box = box.getUnion(member->getBounds());
        }
        strip->setBounds(box);
        // Bounds are read before reparenting and made relative to the box, so each widget keeps
        // its place on screen: the meter above moves from (10, 40) to (0, 20). addChildComponent
        // leaves the widget's visibility unchanged.
        for (auto* member : members) {
            const auto bounds = member->getBounds();
            strip->addChildComponent(member);
            member->setBounds(bounds - box.getPosition());
        }
        // The unique_ptr in channelStrips owns the strip; the main view only holds it as a child.
        mainView.addAndMakeVisible(*strip);
        strips[index] = std::make_unique<mirova::Component>(*strip);
        labels[index] = std::make_unique<Label>(label);
        channelStrips.push_back(std::move(strip));
    }
    presenters.push_back(factory.createChannelStripPresenter(std::move(strips), std::move(labels), makeSetupValue(),
                                                            processor.getSpeakerSetups(),
                                                            processor.getInputChannelCountValue()));
}

void MainComponent::buildHeadTracking()
{
    auto& tracking = processor.getHeadTracking();
    auto& connectionState = tracking.getConnectionStateValue();

    auto& portField = findAs<juce::TextEditor>("headtrackingPortTextField");
    // Limits the port field's length and characters to the head-tracking constants before its
    // presenter binds it to the OSC receiver.
    portField.setInputRestrictions(core::Constants::HeadTracking::maximumPortLength,
                                   core::Constants::HeadTracking::allowedCharacters);
    presenters.push_back(
        factory.createHeadTrackingPortPresenter(std::make_unique<TextEditor>(portField), tracking.getOscReceiver()));
    presenters.push_back(factory.createHeadTrackingConnectionStatePresenter(
        std::make_unique<TernaryLight>(findAs<vellUI::TernaryLight>("oscStatusTernaryLight")), connectionState,
        pinger.first(), [&inputs = tracking.getInputs()] { return inputs.describe(); }));

    auto& manualKnob = findAs<juce::Slider>("manualHeadtrackingKnob");
    auto& trackedKnob = findAs<juce::Slider>("oscHeadtrackingKnob");
    // Both knobs take the yaw parameter's range with a step of 1, but only the manual knob is
    // attached to the parameter.
    const auto yawRange = parameters.getParameter(params::yaw)->getNormalisableRange();
    manualKnob.setRange(yawRange.start, yawRange.end, 1.0);
    sliderAttachments.push_back(
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(parameters, params::yaw, manualKnob));
    trackedKnob.setRange(yawRange.start, yawRange.end, 1.0);
    // Display only: neither the knob nor its children take mouse input, and its value comes from
    // the head rotation value through the presenter below.
    trackedKnob.setInterceptsMouseClicks(false, false);
    // Switches between the manual and tracked knobs according to the connection state.
    presenters.push_back(factory.createHeadTrackingKnobVisibilityPresenter(
        std::make_unique<Slider>(manualKnob), std::make_unique<Slider>(trackedKnob), connectionState));
    presenters.push_back(
        factory.createHeadTrackingOscKnobPresenter(std::make_unique<Slider>(trackedKnob), tracking.getHeadRotationValue()));
}

void MainComponent::buildOutputSection()
{
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    sliderAttachments.push_back(
        std::make_unique<SliderAttachment>(parameters, params::masterGain, findAs<juce::Slider>("masterGainKnob")));
    // Attaches two buttons to one boolean parameter and joins them in a synchronizer, so the power
    // toggle and the text toggle show the same state.
    const auto attachPair = [this](const char* parameter, const char* first, const char* second) {
        auto& a = findAs<juce::Button>(first);
        auto& b = findAs<juce::Button>(second);
        buttonAttachments.push_back(std::make_unique<ButtonAttachment>(parameters, parameter, a));
        buttonAttachments.push_back(std::make_unique<ButtonAttachment>(parameters, parameter, b));
        std::vector<std::unique_ptr<core::IButton>> pair;
        pair.push_back(std::make_unique<Button>(a));
        pair.push_back(std::make_unique<Button>(b));
        synchronizers.push_back(factory.createButtonStateSynchronizer(std::move(pair)));
    };
    attachPair(params::bypassDownMix, "bypassPowerToggle", "bypassTextToggle");

    auto& hpcMenu = findAs<juce::ComboBox>("hpcProfileDropDownMenu");
    // Same item ID and ordering rule as the setup menu.
    hpcMenu.addItemList(parameters.getParameter(params::hpcModel)->getAllValueStrings(), 1);
    comboBoxAttachments.push_back(std::make_unique<ComboBoxAttachment>(parameters, params::hpcModel, hpcMenu));
    auto& lowShelf = findAs<juce::Slider>("hpcLowshelfKnob");
    auto& highShelf = findAs<juce::Slider>("hpcHighshelfKnob");
    sliderAttachments.push_back(std::make_unique<SliderAttachment>(parameters, params::hpcLowShelf, lowShelf));
    sliderAttachments.push_back(std::make_unique<SliderAttachment>(parameters, params::hpcHighShelf, highShelf));
    attachPair(params::hpcFilter, "hpcFilterPowerToggle", "hpcFilterTextToggle");
    // A separate bool adapter for the filter switch drives whether both shelf knobs are enabled.
    boolValues.push_back(std::make_unique<BoolParameter>(parameters, params::hpcFilter));
    presenters.push_back(factory.createHpcFilterEnablementPresenter(
        std::make_unique<Slider>(lowShelf), std::make_unique<Slider>(highShelf), *boolValues.back()));

    // Side 0 is the left meter and side 1 the right, matching the element index into the
    // analyzer's output levels.
    for (std::size_t side = 0; side < 2; ++side) {
        auto& meter = findAs<vellUI::Meter>(side == 0 ? "outputLeftMeter" : "outputRightMeter");
        presenters.push_back(factory.createMeterPresenter(std::make_unique<Meter>(meter), pinger.second(),
                                                          levelSource(&engine::IAnalyzer::getOutputLevels, side)));
    }
}

void MainComponent::buildSpeakerSelector(const std::vector<vellUI::core::ComponentPropertySet>& mainRecords,
                                         const std::vector<vellUI::core::ComponentPropertySet>& roomRecords,
                                         core::Size canvas)
{
    mainSpeakerView = std::make_unique<SpeakerViewComponent>(canvas, mainRecords);
    roomSpeakerView = std::make_unique<SpeakerViewComponent>(canvas, roomRecords);
    // The selector lies under the panels' widgets but above the background picture.
    mainSpeakerView->setInterceptsMouseClicks(false, true);
    roomSpeakerView->setInterceptsMouseClicks(false, true);
    // Each view is inserted at index 0, so the room view, inserted second, ends up behind the main
    // view, and both lie behind every child added earlier. The room view visibility presenter
    // decides which of the two shows.
    mainView.addAndMakeVisible(*mainSpeakerView, 0);
    mainView.addAndMakeVisible(*roomSpeakerView, 0);

    // One shared set of channel-state adapters serves every ternary button.
    const auto channelStates = makeChannelStateValues();
    for (std::size_t n = 1; n <= core::Constants::channelCount; ++n) {
        // Buttons main_ternaryButton_1 to main_ternaryButton_N. Each button's current text is
        // passed to its presenter.
        auto& button = findAs<vellUI::TernaryButton>(channelName("main_ternaryButton_", n, ""));
        presenters.push_back(factory.createTernaryButtonPresenter(std::make_unique<TernaryButton>(button),
                                                                 button.getButtonText().toStdString(),
                                                                 makeSetupValue(), processor.getSpeakerSetups(),
                                                                 channelStates));
    }

    // Wraps each named widget in a momentary adapter with its own height or horizontal presenter
    // and fresh setup and channel-state adapters. Only widgets that are juce::Button also join the
    // group's synchronizer; the others share no state.
    const auto group = [this](std::initializer_list<const char*> names, bool height) {
        std::vector<std::unique_ptr<core::IButton>> joined;
        for (const auto* name : names) {
            auto& widget = find(name);
            auto momentary = std::make_unique<MomentaryButton>(widget);
            presenters.push_back(height ? factory.createHeightButtonPresenter(std::move(momentary), makeSetupValue(),
                                                                              processor.getSpeakerSetups(),
                                                                              makeChannelStateValues())
                                        : factory.createHorizontalButtonPresenter(std::move(momentary), makeSetupValue(),
                                                                                  processor.getSpeakerSetups(),
                                                                                  makeChannelStateValues()));
            if (auto* button = dynamic_cast<juce::Button*>(&widget)) {
                joined.push_back(std::make_unique<Button>(*button));
            }
        }
        synchronizers.push_back(factory.createButtonStateSynchronizer(std::move(joined)));
    };
    // The area widgets and the plain button of each group are bound to the same presenter kind
    // and, where they are buttons, kept in step.
    group({"main_heightButton_Area1", "main_heightButton"}, true);
    group({"main_horizontalButton_Area1", "main_horizontalButton_Area2", "main_horizontalButton_Area3",
           "main_horizontalButton_Area4", "main_horizontalButton"},
          false);

    presenters.push_back(factory.createClearButtonPresenter(
        std::make_unique<MomentaryButton>(find("main_clearButton")), makeChannelStateValues()));
}

void MainComponent::wireOverlays()
{
    auto& cog = findAs<juce::Button>("cogButton");
    // The settings overlay is created inside this lambda on first use. The presenter watches
    // settingsOpen and gets nullptr where the warning overlay below passes a condition.
    presenters.push_back(factory.createLazyInitializationPresenter(
        [this] {
            auto overlay = std::make_unique<SettingsOverlayComponent>(processor, *settingsOpen, factory,
                                                                      processor.getHeadTracking().getInputs(),
                                                                      pinger.first());
            overlay->setName("settingOverlay");
            showOverlay(std::move(overlay));
        },
        *settingsOpen, nullptr));
    // The cog is bound to the same settingsOpen value the builder above watches.
    presenters.push_back(factory.createVisibilityButtonPresenter(std::make_unique<Button>(cog), *settingsOpen));

    presenters.push_back(factory.createMouseClickPresenter(
        std::make_unique<Clickable>(find("zirkaLogo"), Clickable::Trigger::down), *infoOpen));
    presenters.push_back(factory.createLazyInitializationPresenter(
        [this] {
            auto overlay = std::make_unique<ZirkaOverlayComponent>();
            // The design reader is a temporary that lives only until the end of this statement, so
            // build must take what it needs from it here.
            overlay->build(*vellUI::ComponentFactory::createComponentReader(std::string(vellUI::media::design("info"))));
            // Starts hidden; its own visibility presenter then follows infoOpen.
            overlay->setVisible(false);
            overlay->addPresenter(factory.createComponentVisibilityPresenter(std::make_unique<Showable>(*overlay), *infoOpen));
            // A press anywhere but on the paragraph closes the panel.
            overlay->addPresenter(factory.createMouseClickPresenter(
                std::make_unique<Clickable>(overlay->find<juce::Component>("closePanel"), Clickable::Trigger::down),
                *infoOpen));
            showOverlay(std::move(overlay));
        },
        *infoOpen, nullptr));

    auto& configurationValid = processor.getIsAudioConfigurationValidValue();
    // The last argument maps the configuration flag to !valid, the condition under which this
    // builder runs.
    presenters.push_back(factory.createLazyInitializationPresenter(
        [this, &configurationValid] {
            auto overlay = std::make_unique<WarningOverlayComponent>();
            overlay->build(
                *vellUI::ComponentFactory::createComponentReader(std::string(vellUI::media::design("warning"))));
            overlay->setVisible(false);
            overlay->addPresenter(factory.createWarningOverlayVisibilityPresenter(std::make_unique<Showable>(*overlay),
                                                                                  configurationValid));
            // Always on top, so the warning stays in front of the other overlays and the main
            // view.
            overlay->setAlwaysOnTop(true);
            showOverlay(std::move(overlay));
        },
        configurationValid, [](bool valid) { return !valid; }));
}

// Added hidden and after the main view, so overlays draw above it. Ownership stays with overlays,
// not with the component tree.
void MainComponent::showOverlay(std::unique_ptr<OverlayComponent> overlay)
{
    addChildComponent(*overlay);
    overlays.push_back(std::move(overlay));
}

// Stops pinging first so no ping reaches a presenter during teardown. Presenters and synchronizers
// go before overlays, and all of them before the values, attachments and widgets, which the
// members destroy in reverse declaration order.
MainComponent::~MainComponent()
{
    pinger.stop();
    pinger.first().removeListener(&factory.getMessageThreadRelay());
    presenters.clear();
    synchronizers.clear();
    overlays.clear();
}

// Scales drawing through the transform and leaves the bounds at canvas size: at 0.5, an 800-wide
// canvas takes up 400 pixels in the parent.
void MainComponent::setScale(float scale) { setTransform(juce::AffineTransform::scale(scale)); }

// Fills with the canvas colour, or black when its text did not parse.
void MainComponent::paint(juce::Graphics& g) { g.fillAll(background); }

} // namespace quolt::mirova
