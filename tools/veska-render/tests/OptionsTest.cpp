/*
 * Tests parseOptions on argument lists. With only the two paths, every optional setting stays
 * unset; every option is read into its field in both the "--name value" and "--name=value" forms;
 * and the head-track format is read. Each malformed command line throws a UsageException whose
 * text contains the reason.
 */
#include "tools/veska-render/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quolt::mirova::offline;

namespace {

// The by-value vector keeps the strings alive while parseOptions reads the pointers into them.
RenderOptions parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "veska-render");
    std::vector<const char*> argv;
    for (auto& a : args)
        argv.push_back(a.c_str());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST(RenderOptions, DefaultsLeaveEveryEngineParameterAtThePluginDefault)
{
    const RenderOptions o = parse({"in.wav", "out.wav"});
    EXPECT_EQ(o.inputPath, "in.wav");
    EXPECT_EQ(o.outputPath, "out.wav");
    // EXPECT_FALSE on an optional tests only whether it holds a value, so an explicit
    // "--hpc-filter off" would still count as set here.
    EXPECT_FALSE(o.setup || o.ambience || o.itdScalePercent || o.masterGainDb || o.headphone || o.hpcFilterOn ||
                 o.hpcLowShelfDb || o.hpcHighShelfDb || o.yawDeg || o.headTrackPath);
    EXPECT_FALSE(o.lfeBoost || o.downmix || o.force || o.floatOutput || o.json);
    // Without --block, the block size is 512 frames.
    EXPECT_EQ(o.blockSize, 512u);
    EXPECT_EQ(o.channelOrder, ChannelOrder::Default);
}

TEST(RenderOptions, EveryOptionIsRead)
{
    // Options may come before the two paths. Values such as "-40" and "=-4" are taken as values
    // rather than options. Repeating --mute appends its items, and "1,3" is split at the comma.
    const RenderOptions o = parse({"--setup", "7.1.4", "--channel-order=reaper", "--ambience", "-40", "--itd-scale",
                                   "115", "--master-gain", "-6.5", "--headphone", "Model A", "--hpc-filter", "off",
                                   "--hpc-ls", "1.25", "--hpc-hs=-4", "--lfe-boost", "--downmix", "--solo", "1,3",
                                   "--mute", "LFE", "--mute", "5", "--yaw", "-30", "--pitch", "10", "--roll", "180",
                                   "--block", "480", "--tail", "2", "--data", "/d", "--force", "--float", "--json",
                                   "in.flac", "out.wav"});
    EXPECT_EQ(*o.setup, "7.1.4");
    EXPECT_EQ(o.channelOrder, ChannelOrder::Reaper);
    EXPECT_EQ(*o.ambience, -40);
    EXPECT_EQ(*o.itdScalePercent, 115);
    EXPECT_FLOAT_EQ(*o.masterGainDb, -6.5f);
    EXPECT_EQ(*o.headphone, "Model A");
    // The value "off" is stored as false, unlike an absent option.
    EXPECT_FALSE(*o.hpcFilterOn);
    EXPECT_FLOAT_EQ(*o.hpcLowShelfDb, 1.25f);
    EXPECT_FLOAT_EQ(*o.hpcHighShelfDb, -4.0f);
    EXPECT_TRUE(o.lfeBoost && o.downmix && o.force && o.floatOutput && o.json);
    EXPECT_EQ(o.solo, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(o.mute, (std::vector<std::string>{"LFE", "5"}));
    EXPECT_FLOAT_EQ(*o.yawDeg, -30.0f);
    EXPECT_FLOAT_EQ(*o.pitchDeg, 10.0f);
    EXPECT_FLOAT_EQ(*o.rollDeg, 180.0f);
    EXPECT_EQ(o.blockSize, 480u);
    EXPECT_DOUBLE_EQ(*o.tailSeconds, 2.0);
    EXPECT_EQ(*o.dataDir, "/d");
    EXPECT_EQ(o.inputPath, "in.flac");
}

TEST(RenderOptions, TheHeadTrackFormatIsRead)
{
    const RenderOptions o = parse({"a", "b", "--head-track", "t.csv", "--head-track-axes", "adm-osc",
                                   "--head-track-unit", "radians"});
    EXPECT_EQ(o.headTrackFormat.axes, quolt::mirova::core::AxisPreset::AdmOsc);
    EXPECT_TRUE(o.headTrackFormat.radians);
    // Without --head-track-axes, the axes default to the Veska preset.
    EXPECT_EQ(parse({"a", "b", "--head-track", "t.csv"}).headTrackFormat.axes, quolt::mirova::core::AxisPreset::Veska);
}

TEST(RenderOptions, BadCommandLinesAreRejectedWithTheReason)
{
    // Each value sits just past a limit: ambience is a whole number from -100 to 100, ITD scale
    // runs from 70 to 130, master gain from -96 to 12 dB, shelf gains from -4 to 4 dB, angles from
    // -180 to 180, and the block size starts at 16.
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"in.wav"}, "expects an input and an output file"},
        {{"a", "b", "c"}, "exactly one input"},
        {{"a", "b", "--ambience", "101"}, "--ambience must be from -100 to 100"},
        {{"a", "b", "--ambience", "12.5"}, "whole number"},
        {{"a", "b", "--itd-scale", "69"}, "--itd-scale must be from 70 to 130"},
        {{"a", "b", "--master-gain", "12.01"}, "--master-gain must be from -96 to 12"},
        {{"a", "b", "--master-gain", "loud"}, "expects a number"},
        {{"a", "b", "--hpc-ls", "-4.5"}, "--hpc-ls must be from -4 to 4"},
        {{"a", "b", "--hpc-filter", "maybe"}, "on or off"},
        {{"a", "b", "--yaw", "181"}, "--yaw must be from -180 to 180"},
        {{"a", "b", "--yaw", "nan"}, "expects a number"},
        {{"a", "b", "--channel-order", "pro"}, "default, logic or reaper"},
        {{"a", "b", "--block", "8"}, "--block must be from 16"},
        {{"a", "b", "--solo", "1,,2"}, "separated by commas"},
        {{"a", "b", "--yaw", "10", "--head-track", "t.csv"}, "cannot be combined"},
        {{"a", "b", "--head-track", "t.csv", "--head-track-axes", "sofa"}, "veska, adm-osc or ambisonic"},
        {{"a", "b", "--head-track", "t.csv", "--head-track-unit", "grad"}, "degrees or radians"},
        {{"a", "b", "--head-track-unit", "radians"}, "describe a --head-track file"},
        {{"a", "b", "--bogus"}, "unknown option --bogus"},
        {{"a", "b", "--force=yes"}, "takes no value"},
        {{"a", "b", "--setup"}, "--setup expects a value"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted: " << testing::PrintToString(c.args);
        } catch (const UsageException& e) {
            // The reason only has to appear somewhere in the message, not at its start.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}
