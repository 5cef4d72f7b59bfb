/*
 * Checks that each command-line option reaches the matching engine setter. Options are parsed as
 * on the command line and queued on an EngineRenderer that wraps a recording engine, which turns
 * every call into text. One zero-length block is then processed so the queued changes are applied.
 * Tests search the recorded texts for defaults, for each option, and for the refusal of a channel
 * that is both soloed and muted.
 */
#include "tools/veska-render/EngineRenderer.h"

#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "engine/params/ParameterSpecSet.h"
#include "tools/veska-render/SetupChoice.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quolt::mirova;
using namespace quolt::mirova::offline;

namespace {

// Records every manipulator call as text, in order.
class RecordingEngine final : public engine::IEngine {
public:
    // Keeps a reference to the caller's vector, so that vector must outlive the engine; callsFor
    // keeps both in one scope.
    explicit RecordingEngine(std::vector<std::string>& calls) : calls_(calls) {}
    // Level meters are not exercised here, so both getters return empty lists.
    std::vector<engine::Level> getInputLevels() const override { return {}; }
    std::vector<engine::Level> getOutputLevels() const override { return {}; }
    void setChannelState(unsigned long c, engine::ChannelState s) noexcept override
    {
        // The state is written as its integer value; the tests read 0 as the default state, 1 as
        // solo and 2 as mute.
        record("setChannelState", c, static_cast<int>(s));
    }
    void setHpcFilterOn(bool on) noexcept override { record("setHpcFilterOn", on); }
    void setHpcLowshelfGain(float g) noexcept override { record("setHpcLowshelfGain", g); }
    void setHpcHighshelfGain(float g) noexcept override { record("setHpcHighshelfGain", g); }
    void setAmbience(int a) noexcept override { record("setAmbience", a); }
    void setItdScaleFactor(int p) noexcept override { record("setItdScaleFactor", p); }
    void setMasterGain(float g) noexcept override { record("setMasterGain", g); }
    void setHeadRotation(float y, float p, float r) noexcept override { record("setHeadRotation", y, p, r); }
    void setLfe10DbGainEnabled(bool on) noexcept override { record("setLfe10DbGainEnabled", on); }
    void setItuDownMixEnabled(bool on) noexcept override { record("setItuDownMixEnabled", on); }
    // Only the bypass flag is recorded and the buffers are never touched, so callers may pass null
    // channel pointers.
    void process(float**, unsigned long, bool bypass) noexcept override { record("process", bypass); }

private:
    // The fold expression writes each value after the current separator and then sets it to ", ",
    // so record("f", 1, 2.5f) gives "f(1, 2.5)". Booleans print as 1 or 0 and 0.0f prints as "0".
    template <typename... T>
    void record(const char* name, T... values)
    {
        std::ostringstream s;
        s << name << "(";
        const char* separator = "";
        ((s << separator << values, separator = ", "), ...);
        s << ")";
        calls_.push_back(s.str());
    }
    std::vector<std::string>& calls_;
};

// Runs the options through the renderer's parameter path into a recording engine, with the
// embedded 7.1.4 setup, and returns the calls the engine saw before and at its first block.
std::vector<std::string> callsFor(std::vector<std::string> args)
{
    // Prepends the program name and both paths so that parseOptions sees a complete argv.
    args.insert(args.begin(), {"veska-render", "in.wav", "out.wav"});
    std::vector<const char*> argv;
    for (auto& a : args)
        argv.push_back(a.c_str());
    const RenderOptions options = parseOptions(static_cast<int>(argv.size()), argv.data());

    // Index 6 of the embedded setup list is taken as the 7.1.4 layout, whose 12 speaker labels let
    // names such as "LFE", "C" and "RRS" resolve to channel indices.
    const auto setups = engine::parseSpeakerSetups(std::string(resources::speaker_setups_yml));
    SetupSummary s714{setups[6].name, {}};
    for (const auto& speaker : setups[6].speakers)
        s714.labels.push_back(speaker.label);
    // Two headphone names are enough, because the headphone index passed below is only ever 0 or
    // 1.
    const ParameterSpecSet specs(makeSetupDisplayNames(setups), {"Model A", "Model B"});

    std::vector<std::string> calls;
    EngineRenderer renderer(std::make_unique<RecordingEngine>(calls), specs);
    // Solo and mute lists are resolved against the 7.1.4 labels before queuing, so a bad channel
    // or a channel that is both soloed and muted throws out of callsFor.
    queueRenderOptions(renderer, specs, options, 6, options.headphone ? 1 : 0,
                       resolveChannels(s714, options.solo, "--solo"), resolveChannels(s714, options.mute, "--mute"));
    // Twelve null channels and zero frames: the block exists only to let the renderer hand its
    // queued parameters to the engine.
    float* none[12] = {};
    renderer.process(none, 0);
    return calls;
}

bool contains(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace

TEST(RenderOptionsReachTheEngine, DefaultsAreThePluginDefaultsAndNoHeadRotation)
{
    const std::vector<std::string> calls = callsFor({});
    for (unsigned long c = 0; c < 12; ++c)
        EXPECT_TRUE(contains(calls, "setChannelState(" + std::to_string(c) + ", 0)")) << c;
    for (const char* call : {"setHpcFilterOn(1)", "setHpcLowshelfGain(0)", "setHpcHighshelfGain(0)", "setAmbience(0)",
                             "setItdScaleFactor(100)", "setMasterGain(0)", "setLfe10DbGainEnabled(0)",
                             "setItuDownMixEnabled(0)"})
        EXPECT_TRUE(contains(calls, call)) << call;
    // rfind(prefix, 0) == 0 tests whether a call starts with the prefix, so no rotation call may
    // appear when no angle was given.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("setHeadRotation", 0) == 0; }),
              0);
    EXPECT_EQ(calls.back(), "process(0)");  // every value lands before the first block
}

TEST(RenderOptionsReachTheEngine, EveryOptionCallsItsManipulator)
{
    // Channel numbers on the command line count from 1 and labels come from the setup: "--solo
    // 1,LFE" gives indices 0 and 3, and "--mute 12" and "--mute RRS" both give index 11. A missing
    // angle is sent as 0 alongside the given ones.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> calls;
    } cases[] = {
        {{"--solo", "1,LFE"}, {"setChannelState(0, 1)", "setChannelState(3, 1)", "setChannelState(1, 0)"}},
        {{"--mute", "12"}, {"setChannelState(11, 2)"}},
        {{"--solo", "C", "--mute", "RRS"}, {"setChannelState(2, 1)", "setChannelState(11, 2)"}},
        {{"--downmix"}, {"setItuDownMixEnabled(1)"}},
        {{"--lfe-boost"}, {"setLfe10DbGainEnabled(1)"}},
        {{"--ambience", "-100"}, {"setAmbience(-100)"}},
        {{"--itd-scale", "130"}, {"setItdScaleFactor(130)"}},
        {{"--master-gain", "-6.5"}, {"setMasterGain(-6.5)"}},
        {{"--hpc-filter", "off"}, {"setHpcFilterOn(0)"}},
        {{"--hpc-ls", "2.5", "--hpc-hs", "-1.25"}, {"setHpcLowshelfGain(2.5)", "setHpcHighshelfGain(-1.25)"}},
        {{"--yaw", "30"}, {"setHeadRotation(30, 0, 0)"}},
        {{"--pitch", "-10", "--roll", "5"}, {"setHeadRotation(0, -10, 5)"}},
        {{"--yaw", "-180", "--pitch", "45", "--roll", "180"}, {"setHeadRotation(-180, 45, 180)"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> calls = callsFor(c.args);
        for (const auto& call : c.calls)
            EXPECT_TRUE(contains(calls, call)) << testing::PrintToString(c.args) << " lacks " << call;
    }
}

TEST(RenderOptionsReachTheEngine, SoloAndMuteOfOneChannelIsRefused)
{
    // Channel 3 and label C name the same channel, so the combination is refused with
    // std::invalid_argument.
    EXPECT_THROW(callsFor({"--solo", "3", "--mute", "C"}), std::invalid_argument);
}
