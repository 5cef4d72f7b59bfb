#include "editor/Editor.h"
#include "services/tests/MessageLoop.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/WidgetLookup.h"
#include "tests/processor/Helpers.h"
#include "plugin/Processor.h"
#include "tests/support/TemporaryDirectory.h"
#include "vellUI/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace quolt::mirova;
using test::widget;

namespace {

template <typename Overlay>
std::vector<Overlay*> overlaysOf(juce::Component& main)
{
    std::vector<Overlay*> found;
    for (auto* child : main.getChildren()) {
        if (auto* overlay = dynamic_cast<Overlay*>(child)) {
            found.push_back(overlay);
        }
    }
    return found;
}

juce::Component& mainViewOf(juce::Component& main)
{
    for (auto* child : main.getChildren()) {
        if (auto* view = dynamic_cast<MainView*>(child)) {
            return *view;
        }
    }
    throw std::bad_cast();
}

void click(juce::Button& button)
{
    button.triggerClick();
    test::dispatchMessages();
}

using OverlayFixture = test::EditorFixture;

} // namespace

TEST_F(OverlayFixture, TheCogOpensTheSettingsOnceBuiltAndTheCrossClosesThem)
{
    Editor editor(processor, processor, processor.getFactory());
    auto& main = editor.getMainComponent();
    auto& view = mainViewOf(main);
    EXPECT_TRUE(view.isEnabled());
    EXPECT_TRUE(overlaysOf<SettingsOverlayComponent>(main).empty());
    // A valid configuration never builds the warning.
    EXPECT_TRUE(overlaysOf<WarningOverlayComponent>(main).empty());

    // The brand logo, a picture that lets the mouse through, takes it once it opens the info panel.
    bool logoTakesClicks = false;
    bool childrenTakeClicks = false;
    widget<juce::Component>(main, "zirkaLogo").getInterceptsMouseClicks(logoTakesClicks, childrenTakeClicks);
    EXPECT_TRUE(logoTakesClicks);

    auto& cog = widget<juce::Button>(main, "cogButton");
    click(cog);
    auto settings = overlaysOf<SettingsOverlayComponent>(main);
    ASSERT_EQ(settings.size(), 1u);
    auto& overlay = *settings.front();
    EXPECT_EQ(overlay.getName(), "settingOverlay");
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.getBounds(), main.getLocalBounds());
    EXPECT_FALSE(view.isEnabled());

    click(widget<juce::Button>(overlay, "crossButton"));
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(view.isEnabled());

    click(cog);
    EXPECT_EQ(overlaysOf<SettingsOverlayComponent>(main), settings);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_FALSE(view.isEnabled());
}

TEST_F(OverlayFixture, SettingsControlsChangeTheirPreferences)
{
    auto& preferences = processor.getPersistentPropertySet();
    auto& itd = preferences.getItdScaleFactorValue();
    itd.set(100);
    preferences.getUnitChoiceValue().set(core::Unit::Metric);
    const bool tooltips = preferences.getTooltipsEnabledValue().get();
    const bool lfe = preferences.getLFEGainBoostEnabledValue().get();

    Editor editor(processor, processor, processor.getFactory());
    auto& main = editor.getMainComponent();
    click(widget<juce::Button>(main, "cogButton"));
    auto& overlay = *overlaysOf<SettingsOverlayComponent>(main).front();
    auto& field = widget<juce::Slider>(overlay, "itdValueField");
    EXPECT_EQ(field.getValue(), 100.0);

    const struct {
        const char* button;
        int expected;
    } steps[]{{"itdPlusTextButton", 105}, {"itdPlusTextButton", 110}, {"itdMinusTextButton", 105},
              {"resetItdTextButton", 100}, {"itdMinusTextButton", 95}};
    for (const auto& step : steps) {
        click(widget<juce::Button>(overlay, step.button));
        EXPECT_EQ(itd.get(), step.expected) << step.button;
        EXPECT_EQ(field.getValue(), step.expected) << step.button;
    }
    field.setValue(120.0, juce::sendNotificationSync);
    test::dispatchMessages();
    EXPECT_EQ(itd.get(), 120);

    // The text beside a check box is a second click target for the same preference.
    click(widget<juce::Button>(overlay, "tooltipTextButton"));
    EXPECT_EQ(preferences.getTooltipsEnabledValue().get(), !tooltips);
    EXPECT_EQ(widget<juce::Button>(overlay, "tooltipCheckBox").getToggleState(), !tooltips);
    click(widget<juce::Button>(overlay, "lfeLevelCheckBox"));
    EXPECT_EQ(preferences.getLFEGainBoostEnabledValue().get(), !lfe);

    // One latency toggle is on: the preference's.
    auto& latency = preferences.getLatencyValue();
    const int latencyBefore = latency.get();
    click(widget<juce::Button>(overlay, "latency256TextToggle"));
    EXPECT_EQ(latency.get(), 256);
    for (const char* name : {"latency128TextToggle", "latency256TextToggle", "latency512TextToggle", "latency1024TextToggle"})
        EXPECT_EQ(widget<juce::Button>(overlay, name).getToggleState(), std::string(name) == "latency256TextToggle") << name;
    latency.set(latencyBefore);

    click(widget<juce::Button>(overlay, "inchTextToggle"));
    EXPECT_EQ(preferences.getUnitChoiceValue().get(), core::Unit::Imperial);
    EXPECT_EQ(widget<juce::Label>(overlay, "headHeightLabel").getText(), "11.0 in");
    EXPECT_NEAR(widget<juce::Slider>(overlay, "headCircumferenceValueField").getMaximum(), 65.0 / 2.54, 0.01);
    click(widget<juce::Button>(overlay, "cmTextToggle"));
    EXPECT_EQ(widget<juce::Label>(overlay, "intertragusDistanceLabel").getText(), "15.5 cm");

    preferences.getTooltipsEnabledValue().set(tooltips);
    preferences.getLFEGainBoostEnabledValue().set(lfe);
    itd.set(100);
}

TEST_F(OverlayFixture, HeadTrackerControlsChangeTheTrackerSettingsAndShowWhatTheTrackerSends)
{
    auto& settings = processor.getPersistentPropertySet().getTrackerSettingsValue();
    const auto before = settings.get();
    const int port = test::freeUdpPort();
    ASSERT_NE(port, 0);
    core::TrackerSettings start;
    start.opentrackPort = static_cast<unsigned long>(port);
    start.midiDevice = "Unplugged Tracker";
    settings.set(start);

    Editor editor(processor, processor, processor.getFactory());
    auto& main = editor.getMainComponent();
    click(widget<juce::Button>(main, "cogButton"));
    auto& overlay = *overlaysOf<SettingsOverlayComponent>(main).front();
    EXPECT_TRUE(widget<juce::Button>(overlay, "trackerOscTextToggle").getToggleState());
    EXPECT_FALSE(widget<juce::Button>(overlay, "trackerOpentrackTextToggle").getToggleState());

    click(widget<juce::Button>(overlay, "trackerOpentrackTextToggle"));
    click(widget<juce::Button>(overlay, "trackerOscTextToggle"));
    click(widget<juce::Button>(overlay, "trackerInvertPitchTextButton"));
    click(widget<juce::Button>(overlay, "trackerInvertRollCheckBox"));
    widget<juce::Slider>(overlay, "trackerSmoothingValueField").setValue(250.0, juce::sendNotificationSync);
    auto expected = start;
    expected.opentrackEnabled = true;
    expected.oscEnabled = false;
    expected.invertPitch = true;
    expected.invertRoll = true;
    expected.smoothingMs = 250;
    EXPECT_EQ(settings.get(), expected);
    EXPECT_TRUE(widget<juce::Button>(overlay, "trackerInvertPitchCheckBox").getToggleState());
    // 0 switches smoothing off, so that the pose below arrives unsmoothed.
    widget<juce::Slider>(overlay, "trackerSmoothingValueField").setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(settings.get().smoothingMs, 0);

    // The unplugged tracker stays chosen until "None" is.
    auto& midi = widget<juce::ComboBox>(overlay, "trackerMidiDropDownMenu");
    EXPECT_EQ(midi.getItemText(0), "None");
    EXPECT_EQ(midi.getText(), "Unplugged Tracker (not connected)");
    midi.setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(settings.get().midiDevice, "");

    auto& inputsLine = widget<juce::Label>(overlay, "trackerStatus1Label");
    auto& heardLine = widget<juce::Label>(overlay, "trackerStatus2Label");
    // Two ticks: the status is refreshed on every second one.
    main.getPinger().tick();
    main.getPinger().tick();
    EXPECT_EQ(inputsLine.getText(), "opentrack: UDP port " + juce::String(port) + " ready");
    EXPECT_EQ(heardLine.getText(), "No tracker heard yet");

    // opentrack sends a pose turned 40 degrees right; recentring makes it straight ahead.
    const double pose[6]{0.0, 0.0, 0.0, 40.0, 0.0, 0.0};
    std::uint8_t datagram[sizeof pose];
    std::memcpy(datagram, pose, sizeof pose);
    juce::DatagramSocket sender(false);
    ASSERT_EQ(sender.write("127.0.0.1", port, datagram, static_cast<int>(sizeof datagram)), static_cast<int>(sizeof datagram));
    auto& rotation = processor.getHeadTracking().getHeadRotationValue();
    const auto sent = juce::Time::getMillisecondCounter();
    while (std::abs(rotation.get().yaw - 40.0f) > 0.01f && juce::Time::getMillisecondCounter() - sent < 2000) {
        test::dispatchMessages(5);
    }
    EXPECT_NEAR(rotation.get().yaw, 40.0f, 0.01f);
    main.getPinger().tick();
    main.getPinger().tick();
    EXPECT_TRUE(heardLine.getText().startsWith("Last: opentrack (opentrack)")) << heardLine.getText();
    click(widget<juce::Button>(overlay, "trackerRecentreTextButton"));
    EXPECT_NEAR(rotation.get().yaw, 0.0f, 0.01f);

    settings.set(before);
}

TEST(WarningOverlay, CoversTheMainViewWhileTheDataSetIsMissing)
{
    const test::TemporaryDirectory empty("veska-no-data");
    const std::string dataDirectory = std::getenv("VESKA_DATA_DIR");
    setenv("VESKA_DATA_DIR", empty.path().c_str(), 1);
    {
        Processor processor;
        processor.getPersistentPropertySet().getScaleFactorValue().set(1.0f);
        Editor editor(processor, processor, processor.getFactory());
        auto& main = editor.getMainComponent();
        EXPECT_TRUE(overlaysOf<WarningOverlayComponent>(main).empty());

        // The host prepares: no engine can be built, and the next tick of the editor shows the warning.
        processor.prepareToPlay(48000.0, 512);
        ASSERT_FALSE(processor.isAudioConfigurationValid());
        main.getPinger().tick();
        main.getPinger().tick();

        const auto warnings = overlaysOf<WarningOverlayComponent>(main);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings.front()->isVisible());
        EXPECT_TRUE(warnings.front()->isAlwaysOnTop());
        EXPECT_EQ(warnings.front()->getBounds(), main.getLocalBounds());
        EXPECT_FALSE(mainViewOf(main).isEnabled());
        EXPECT_EQ(widget<juce::Label>(*warnings.front(), "headlineLabel2").getText(), "Something went wrong");

        // The settings opened meanwhile stay under the warning.
        click(widget<juce::Button>(main, "cogButton"));
        EXPECT_EQ(main.getChildren().getLast(), warnings.front());
        processor.releaseResources();
    }
    {
        // An editor opened while the configuration is invalid shows the warning at once.
        Processor processor;
        processor.prepareToPlay(48000.0, 512);
        Editor editor(processor, processor, processor.getFactory());
        const auto warnings = overlaysOf<WarningOverlayComponent>(editor.getMainComponent());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings.front()->isVisible());
        processor.releaseResources();
    }
    setenv("VESKA_DATA_DIR", dataDirectory.c_str(), 1);
}
