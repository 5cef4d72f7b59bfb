#include "editor/Editor.h"
#include "services/tests/MessageLoop.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/WidgetLookup.h"
#include "plugin/Processor.h"
#include "tests/processor/Helpers.h"
#include "vellUI/Widgets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace quolt::mirova;
using test::widget;

namespace {

float plain(Processor& processor, const char* id)
{
    auto* parameter = processor.getAudioProcessorValueTreeState().getParameter(id);
    return parameter->convertFrom0to1(parameter->getValue());
}

using EditorFixture = test::EditorFixture;

} // namespace

TEST_F(EditorFixture, OpensAtTheCanvasSizeAndFollowsTheScalePreference)
{
    Editor editor(processor, processor, processor.getFactory());
    EXPECT_EQ(editor.getWidth(), 888);
    EXPECT_EQ(editor.getHeight(), 528);
    EXPECT_EQ(editor.getCorner().getBounds(), juce::Rectangle<int>(878, 518, 10, 10));

    // A resize (the grip or the host) becomes the preference; the content and the grip follow it.
    editor.setBounds(0, 0, 1332, 792);
    EXPECT_FLOAT_EQ(processor.getPersistentPropertySet().getScaleFactorValue().get(), 1.5f);
    EXPECT_EQ(editor.getMainComponent().getTransform(), juce::AffineTransform::scale(1.5f));
    EXPECT_EQ(editor.getCorner().getBounds(), juce::Rectangle<int>(1317, 777, 15, 15));
}

TEST_F(EditorFixture, MainViewWidgetsChangeTheirParameters)
{
    Editor editor(processor, processor, processor.getFactory());
    auto& main = editor.getMainComponent();

    widget<juce::Button>(main, "ch1SoloTextToggle").triggerClick();
    widget<juce::Button>(main, "ch2MuteTextToggle").triggerClick();
    test::dispatchMessages();
    EXPECT_EQ(plain(processor, "channel_1_state"), 1.0f);
    EXPECT_EQ(plain(processor, "channel_2_state"), 2.0f);

    const struct {
        const char* widget;
        const char* parameter;
        double value;
    } sliders[]{{"masterGainKnob", "master_gain", -6.0},
                {"ambienceSlider", "ambience", 30.0},
                {"main_ambienceValueField", "ambience", 40.0},
                {"hpcLowshelfKnob", "hpc_ls", 2.0},
                {"hpcHighshelfKnob", "hpc_hs", -3.0}};
    for (const auto& c : sliders) {
        widget<juce::Slider>(main, c.widget).setValue(c.value, juce::sendNotificationSync);
        EXPECT_NEAR(plain(processor, c.parameter), c.value, 0.05) << c.widget;
    }

    for (const auto& [menu, parameter] : {std::pair{"setupDropDownMenu", "setup"}, {"hpcProfileDropDownMenu", "hpc_model"}}) {
        auto& combo = widget<juce::ComboBox>(main, menu);
        ASSERT_GT(combo.getNumItems(), 1) << menu;
        combo.setSelectedItemIndex(1, juce::sendNotificationSync);
        EXPECT_EQ(plain(processor, parameter), 1.0f) << menu;
    }

    widget<juce::Button>(main, "bypassTextToggle").triggerClick();
    test::dispatchMessages();
    EXPECT_EQ(plain(processor, "bypass_downmix"), 1.0f);
    EXPECT_TRUE(widget<juce::Button>(main, "bypassPowerToggle").getToggleState());
}

// Solo and mute are cleared by the user choosing a setup in the menu, and by nothing else the menu
// follows: the editor opening, or the host setting the setup parameter.
TEST_F(EditorFixture, OnlyTheUsersChoiceOfSetupClearsSoloAndMute)
{
    const auto setState = [this](const char* id, float state) {
        auto* parameter = processor.getAudioProcessorValueTreeState().getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(state));
    };
    auto* setup = processor.getAudioProcessorValueTreeState().getParameter("setup");
    setup->setValueNotifyingHost(setup->convertTo0to1(2.0f));
    setState("channel_1_state", 1.0f);
    setState("channel_2_state", 2.0f);

    Editor editor(processor, processor, processor.getFactory());
    test::dispatchMessages();
    EXPECT_EQ(plain(processor, "channel_1_state"), 1.0f) << "opening the editor";
    EXPECT_EQ(plain(processor, "channel_2_state"), 2.0f) << "opening the editor";

    setup->setValueNotifyingHost(setup->convertTo0to1(1.0f));
    test::dispatchMessages();
    auto& menu = widget<juce::ComboBox>(editor.getMainComponent(), "setupDropDownMenu");
    EXPECT_EQ(menu.getSelectedItemIndex(), 1);
    EXPECT_EQ(plain(processor, "channel_1_state"), 1.0f) << "the host's setup change";
    EXPECT_EQ(plain(processor, "channel_2_state"), 2.0f) << "the host's setup change";

    menu.setSelectedItemIndex(3, juce::sendNotificationSync);
    test::dispatchMessages();
    EXPECT_EQ(plain(processor, "setup"), 3.0f);
    EXPECT_EQ(plain(processor, "channel_1_state"), 0.0f) << "the user's choice";
    EXPECT_EQ(plain(processor, "channel_2_state"), 0.0f) << "the user's choice";
}

// Some hosts make the processor away from their message thread; the editor made later on the message
// thread still hears host changes through the processor's relay.
TEST(EditorOfAProcessorMadeOnAnotherThread, FollowsHostParameterChanges)
{
    std::unique_ptr<Processor> processor;
    std::thread([&processor] { processor = std::make_unique<Processor>(); }).join();
    Editor editor(*processor, *processor, processor->getFactory());
    auto& knob = widget<juce::Slider>(editor.getMainComponent(), "masterGainKnob");

    auto* gain = processor->getAudioProcessorValueTreeState().getParameter("master_gain");
    gain->setValueNotifyingHost(gain->convertTo0to1(-9.0f));
    editor.getMainComponent().getPinger().tick();
    EXPECT_NEAR(knob.getValue(), -9.0, 0.05);
}

// Asserts nothing: an editor that leaves a listener or timer behind on the processor shows as a
// use after free or a leak under AddressSanitizer.
TEST_F(EditorFixture, OpensAndClosesManyTimesOverOneProcessorUnderAddressSanitizer)
{
    for (int i = 0; i < 20; ++i) {
        Editor editor(processor, processor, processor.getFactory());
        test::dispatchMessages(2);
    }
}

TEST_F(EditorFixture, MetersFollowTheEngineLevelsAndRestWithoutAudio)
{
    Editor editor(processor, processor, processor.getFactory());
    auto& main = editor.getMainComponent();
    auto& left = widget<quolt::vellUI::Meter>(main, "outputLeftMeter");
    auto& channel1 = widget<quolt::vellUI::Meter>(main, "ch1Meter");
    for (int i = 0; i < 4; ++i) {
        main.getPinger().tick();
    }
    EXPECT_EQ(left.getIndicator(), 0.0f);

    processor.prepareToPlay(48000.0, 512);
    ASSERT_NE(processor.getAnalyzer(), nullptr);
    juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), 512);
    juce::Random random(1);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block) {
        for (int c = 0; c < buffer.getNumChannels(); ++c) {
            for (int s = 0; s < buffer.getNumSamples(); ++s) {
                buffer.setSample(c, s, random.nextFloat() * 0.5f - 0.25f);
            }
        }
        processor.processBlock(buffer, midi);
    }
    for (int i = 0; i < 4; ++i) {
        main.getPinger().tick();
    }
    // Peaks of about -2 dB out and -12 dB in.
    EXPECT_GT(left.getIndicator(), 0.7f);
    EXPECT_GT(channel1.getIndicator(), 0.5f);
    processor.releaseResources();
}

TEST_F(EditorFixture, TheEditorShowsTheBoundTrackerPortAndATrackerTurnsTheTrackedKnob)
{
    const int port = test::freeUdpPort();
    processor.getHeadTracking().getOscReceiver().setPort(static_cast<unsigned long>(port));
    ASSERT_TRUE(processor.getHeadTracking().getOscReceiver().connect());

    Editor editor(processor, processor, processor.getFactory());
    auto& main = editor.getMainComponent();
    auto& light = widget<quolt::vellUI::TernaryLight>(main, "oscStatusTernaryLight");
    auto& manual = widget<juce::Slider>(main, "manualHeadtrackingKnob");
    auto& tracked = widget<juce::Slider>(main, "oscHeadtrackingKnob");
    EXPECT_EQ(widget<juce::TextEditor>(main, "headtrackingPortTextField").getText(), juce::String(port));
    EXPECT_EQ(light.getState(), 0u);
    EXPECT_TRUE(manual.isVisible());
    EXPECT_FALSE(tracked.isVisible());

    if (std::system("command -v oscsend > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
    }
    const auto command = "oscsend localhost " + std::to_string(port) + " /ypr fff 30 0 0";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto start = juce::Time::getMillisecondCounter();
    while (light.getState() != 1u && juce::Time::getMillisecondCounter() - start < 2000) {
        test::dispatchMessages(5);
    }
    test::dispatchMessages();
    EXPECT_EQ(light.getState(), 1u);
    EXPECT_FALSE(manual.isVisible());
    EXPECT_TRUE(tracked.isVisible());
    EXPECT_NEAR(tracked.getValue(), 30.0, 0.5);
}

TEST_F(EditorFixture, APortInUseShowsTheRedLight)
{
    juce::DatagramSocket occupant(false);
    ASSERT_TRUE(occupant.bindToPort(0));
    processor.getHeadTracking().getOscReceiver().setPort(static_cast<unsigned long>(occupant.getBoundPort()));
    EXPECT_FALSE(processor.getHeadTracking().getOscReceiver().connect());

    Editor editor(processor, processor, processor.getFactory());
    EXPECT_EQ(widget<quolt::vellUI::TernaryLight>(editor.getMainComponent(), "oscStatusTernaryLight").getState(), 2u);
}
