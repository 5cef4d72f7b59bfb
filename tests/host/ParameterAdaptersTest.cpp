// The host parameter tree made from the parameter set, the adapters that presenters and
// synchronizers use to read, write and observe it, and the host's choice of channel order.

#include "plugin/HostSetupText.h"
#include "services/host/ParameterAdapters.h"
#include "plugin/ParameterLayout.h"
#include "engine/params/ParameterSpecSet.h"
#include "tests/processor/TreeProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <vector>

using namespace quolt::mirova;

namespace
{

// The tree of the plug-in's parameter set, with the setups and models the tests name.
struct TreeOwner {
    // The seven setup names give the "setup" choice its seven entries in this order, so index 6
    // below is "7.1.4"; two headphone models are listed.
    ParameterSpecSet specSet{{"Stereo", "5.1", "7.0", "7.1", "7.0.4", "7.1.2", "7.1.4"}, {"Model B", "Model A"}};
    // state is a reference into processor, so it must be declared after processor, or it would
    // bind to a member not yet built.
    test::TreeProcessor processor{specSet};
    juce::AudioProcessorValueTreeState& state = processor.tree;
};

// What the host hears of parameter changes and gestures.
struct HostRecorder final : juce::AudioProcessorListener
{
    // Only the parameter's index is kept, one entry per notification, so tests can count how often
    // the host heard of each parameter.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { changed.push_back(index); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { begun.push_back(index); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { ended.push_back(index); }
    std::vector<int> changed, begun, ended;
};

// Records every value a choice adapter reports; T is the adapter's value type, an index for the
// setup and engine::ChannelState for a channel.
template <typename T>
struct Recorder final : core::IChoiceValue<T>::Listener
{
    void valueChanged(T value) override { values.push_back(value); }
    std::vector<T> values;
};

struct BoolRecorder final : core::IBoolValue::Listener
{
    void valueChanged(bool value) override { values.push_back(value); }
    std::vector<bool> values;
};

struct IntRecorder final : core::IIntValue::Listener
{
    void valueChanged(int value) override { values.push_back(value); }
    std::vector<int> values;
};

class ParameterAdaptersTest : public ::testing::Test
{
protected:
    // Registered here and removed in the destructor body, which runs before the members are
    // destroyed, so the processor never calls into a destroyed recorder.
    ParameterAdaptersTest() { owner.processor.addListener(&host); }
    ~ParameterAdaptersTest() override { owner.processor.removeListener(&host); }

    // Turns an id into the host's parameter index, the number HostRecorder stores.
    int indexOf(const char* id) { return owner.state.getParameter(id)->getParameterIndex(); }

    TreeOwner owner;
    HostRecorder host;
};

}

TEST_F(ParameterAdaptersTest, LayoutHasTheHostParametersWithTheVersionHint)
{
    const auto& parameters = owner.processor.getParameters();
    // The host sees 22 parameters; the checks below pin the index of some of them, so reordering
    // the layout breaks automation that the host saved by index.
    ASSERT_EQ(parameters.size(), 22);
    std::vector<juce::String> ids;
    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        ASSERT_NE(ranged, nullptr);
        ids.push_back(ranged->getParameterID());
        EXPECT_EQ(ranged->getVersionHint(), 105002) << ranged->getParameterID();
    }
    EXPECT_EQ(ids[11], "channel_12_state");
    EXPECT_EQ(ids[12], "setup");
    EXPECT_EQ(ids[19], "yaw");
    EXPECT_EQ(ids[21], "bypass_downmix");
    // These ids exist in the parameter set but have no host parameter at all.
    for (const char* hidden : {"itd_scale_factor", "pitch", "roll"})
        EXPECT_EQ(owner.state.getParameter(hidden), nullptr) << hidden;

    // Plain values snap to 0.01 dB; integers to whole numbers.
    auto* lowShelf = owner.state.getParameter("hpc_ls");
    // 1.234 dB goes through the normalised range and comes back as 1.23 dB, the 0.01 dB grid.
    EXPECT_FLOAT_EQ(lowShelf->convertFrom0to1(lowShelf->convertTo0to1(1.234f)), 1.23f);
    EXPECT_FLOAT_EQ(lowShelf->getNormalisableRange().start, -4.0f);
    auto* gain = owner.state.getParameter("master_gain");
    EXPECT_FLOAT_EQ(gain->getNormalisableRange().start, -96.0f);
    EXPECT_FLOAT_EQ(gain->getNormalisableRange().end, 12.0f);
    // The default normalised value maps back to exactly 0 dB of master gain.
    EXPECT_FLOAT_EQ(gain->convertFrom0to1(gain->getDefaultValue()), 0.0f);
    auto* ambience = owner.state.getParameter("ambience");
    // Ambience is whole-numbered: 12.6 comes back as 13.
    EXPECT_FLOAT_EQ(ambience->convertFrom0to1(ambience->convertTo0to1(12.6f)), 13.0f);
    EXPECT_EQ(owner.state.getParameter("yaw")->getLabel(), "degree");
}

TEST_F(ParameterAdaptersTest, BoolParameterNotifiesListenersAndHost)
{
    BoolParameter filter(owner.state, "hpc_filter");
    BoolRecorder listener;
    filter.addListener(&listener);
    // The listener ends with two values, not four, so a second add of the same listener and an add
    // of nullptr do not give extra notifications.
    filter.addListener(&listener);
    filter.addListener(nullptr);
    // The filter starts on.
    EXPECT_TRUE(filter.get());

    filter.set(false);
    EXPECT_FALSE(filter.get());
    filter.set(false);  // no change, no notification
    filter.toggle();
    EXPECT_TRUE(filter.get());
    EXPECT_EQ(listener.values, (std::vector<bool>{false, true}));
    // The host hears three changes here while the listener hears two, one for each actual change
    // of value.
    EXPECT_EQ(host.changed, (std::vector<int>{indexOf("hpc_filter"), indexOf("hpc_filter"), indexOf("hpc_filter")}));

    filter.removeListener(&listener);
    filter.set(false);
    // After removal the change from true to false no longer reaches the listener, so it keeps its
    // two values.
    EXPECT_EQ(listener.values.size(), 2u);
}

TEST_F(ParameterAdaptersTest, ChoiceParametersUseIndices)
{
    ChoiceParameter setup(owner.state, "setup");
    ChannelStateChoiceParameter channel(owner.state, "channel_12_state");
    Recorder<unsigned long> setupListener;
    Recorder<engine::ChannelState> channelListener;
    setup.addListener(&setupListener);
    channel.addListener(&channelListener);

    EXPECT_EQ(setup.size(), 7u);
    // Three channel states, against the seven setups of the spec set.
    EXPECT_EQ(channel.size(), 3u);
    EXPECT_EQ(setup.get(), 0u);
    setup.set(6);
    EXPECT_EQ(setup.get(), 6u);
    // The raw value is the index itself, 6.0, not a normalised 0..1 value.
    EXPECT_EQ(owner.state.getRawParameterValue("setup")->load(), 6.0f);

    channel.set(engine::ChannelState::Mute);
    EXPECT_EQ(channel.get(), engine::ChannelState::Mute);
    // A change made elsewhere (host automation) reaches the adapters' listeners too.
    auto* parameter = owner.state.getParameter("channel_12_state");
    // Index 1 of the channel-state choice is Solo, set straight on the host parameter with no
    // adapter involved.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(1.0f));
    EXPECT_EQ(channel.get(), engine::ChannelState::Solo);

    // The starting index 0 is never reported; only the change to 6 is.
    EXPECT_EQ(setupListener.values, (std::vector<unsigned long>{6}));
    EXPECT_EQ(channelListener.values,
              (std::vector<engine::ChannelState>{engine::ChannelState::Mute, engine::ChannelState::Solo}));
    setup.removeListener(&setupListener);
    channel.removeListener(&channelListener);
}

TEST_F(ParameterAdaptersTest, IntParameterOpensAndClosesHostGestures)
{
    IntParameter yaw(owner.state, "yaw");
    IntRecorder listener;
    yaw.addListener(&listener);

    EXPECT_FALSE(yaw.isValueBeingChanged());
    yaw.beginValueChange();
    EXPECT_TRUE(yaw.isValueBeingChanged());
    // Both values reach the listener while the gesture is open, but the host sees only one begin
    // and one end around them.
    yaw.set(-30);
    yaw.set(45);
    yaw.endValueChange();
    EXPECT_FALSE(yaw.isValueBeingChanged());

    EXPECT_EQ(yaw.get(), 45);
    EXPECT_EQ(listener.values, (std::vector<int>{-30, 45}));
    EXPECT_EQ(host.begun, (std::vector<int>{indexOf("yaw")}));
    EXPECT_EQ(host.ended, (std::vector<int>{indexOf("yaw")}));
    yaw.removeListener(&listener);
}

TEST_F(ParameterAdaptersTest, UnknownIdIsRejected)
{
    // "pitch" has no host parameter, so the adapter cannot bind to it and construction throws.
    EXPECT_THROW(IntParameter(owner.state, "pitch"), std::invalid_argument);
}

TEST(HostSetupTextTest, HostChoosesTheChannelOrder)
{
    using Host = juce::PluginHostType;
    struct Case
    {
        Host::HostType host;
        const char* fiveOneOrder;
    };
    for (const auto& c : {Case{Host::AppleLogic, "L R LS RS C LFE"}, Case{Host::AppleGarageBand, "L R LS RS C LFE"},
                          Case{Host::AppleMainStage, "L R LS RS C LFE"}, Case{Host::Reaper, "L R C LFE LS RS"},
                          Case{Host::Ardour, "L R C LFE LS RS"}, Case{Host::UnknownHost, "L R C LFE LS RS"}})
    {
        // The text chosen for the host is parsed as the engine would; index 1 is checked as the
        // 5.1 setup and index 4 as 7.0.4.
        const auto setups = engine::parseSpeakerSetups(std::string(selectSpeakerSetupText(c.host)));
        ASSERT_EQ(setups.size(), 7u);
        std::string order;
        for (const auto& speaker : setups[1].speakers)
            order += (order.empty() ? "" : " ") + speaker.label;
        EXPECT_EQ(order, c.fiveOneOrder) << c.host;
        // REAPER differs from the default order in 7.0.4: surrounds before the top layer.
        const bool reaperOrder = setups[4].speakers[5].label == "LRS";
        // Only REAPER may have "LRS" as the sixth 7.0.4 speaker; any other host with it fails
        // here.
        EXPECT_EQ(reaperOrder, c.host == Host::Reaper) << c.host;
    }
}
