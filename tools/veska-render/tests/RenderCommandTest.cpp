/*
 * Runs runRenderCommand in-process on WAV files written into a temporary directory, using a
 * generated data set, and reads the results back. The main test checks that the file equals the
 * engine driven by hand block by block. Others check that latency removal does not depend on block
 * size, that the room tail follows the input, that each option changes the sound as expected and
 * that the default output is 24-bit. Failures must report a message, write nothing to stdout and
 * leave the directory as it was, and headphones are listed in order.
 */
#include "tools/veska-render/RenderCommand.h"

#include "engine/Engine.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "tools/veska-render/tests/SoundFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace quolt::mirova;
using namespace quolt::mirova::offline;
using namespace quolt::mirova::offline::test;
using quolt::mirova::test::DataSet;
using quolt::mirova::test::TemporaryDirectory;
namespace levels = quolt::mirova::test::levels;

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// Parses as the command line would, then runs with string streams standing in for stdout and
// stderr; a UsageException from parsing propagates to the test.
Result run(std::vector<std::string> args)
{
    args.insert(args.begin(), "veska-render");
    std::vector<const char*> argv;
    for (auto& a : args)
        argv.push_back(a.c_str());
    const RenderOptions options = parseOptions(static_cast<int>(argv.size()), argv.data());
    std::ostringstream out, err;
    const int code = runRenderCommand(options, CommandContext{out, err});
    return {code, out.str(), err.str()};
}

class RenderCommandTest : public testing::Test {
protected:
    // Rewrites in.wav on every call. --force is needed because an earlier call in the same test
    // may already have written the output file.
    Result render(const Planar& input, std::vector<std::string> options, const std::string& name = "out.wav")
    {
        writeWav(dir.file("in.wav"), input);
        std::vector<std::string> args = {dir.file("in.wav"), dir.file(name), "--data", data.directory().string(), "--force"};
        args.insert(args.end(), options.begin(), options.end());
        return run(args);
    }

    Planar renderOk(const Planar& input, std::vector<std::string> options)
    {
        const Result result = render(input, options);
        EXPECT_EQ(result.code, 0) << result.err;
        return readSound(dir.file("out.wav"));
    }

    const DataSet data{levels::contents()};
    const TemporaryDirectory dir;
};

// Returns an empty list when no setup has that name.
std::vector<engine::Speaker> setupSpeakers(const char* name)
{
    for (const auto& setup : engine::parseSpeakerSetups(std::string(resources::speaker_setups_yml)))
        if (setup.name == name)
            return setup.speakers;
    return {};
}

// A single 0.5 sample at frame "at" of one channel, with zeros everywhere else.
Planar impulses(int channels, size_t frames, int channel, size_t at)
{
    Planar planar(static_cast<size_t>(channels), std::vector<float>(frames, 0.0f));
    planar[static_cast<size_t>(channel)][at] = 0.5f;
    return planar;
}

// Scans [from, min(to, size)); an empty range gives 0.
float peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

}  // namespace

// The contract: the file equals the engine driven block by block by a host with the same
// parameters, with the latency and the settling pre-roll cut from the front.
TEST_F(RenderCommandTest, OutputEqualsTheEngineDrivenBlockByBlock)
{
    const Planar input = noise(6, 9000);
    const Planar out = renderOk(input, {"--block", "480", "--ambience", "40", "--master-gain", "-3", "--mute", "5",
                                        "--hpc-ls", "2", "--yaw", "40", "--float", "--tail", "0.05"});

    // Creates the engine at the data set's rate with 480-frame blocks, the 5.1 setup and a fixed
    // headphone model, so that it matches a render of a six-channel file with --block 480.
    auto engine = engine::createEngine(levels::rate, 480, data.path(), setupSpeakers("5_1"), "Veltran Test B");
    // As the renderer does: a rotation takes effect at its block, not once its IRs are prepared.
    engine->waitForPreparedIrs(std::chrono::hours(1));
    engine->setAmbience(40);
    engine->setMasterGain(-3.0f);
    // "--mute 5" counts from 1, so it mutes index 4.
    engine->setChannelState(4, engine::ChannelState::Mute);
    engine->setHpcLowshelfGain(2.0f);
    engine->setHeadRotation(40.0f, 0.0f, 0.0f);
    // 25 × 480 = 12000 samples, which is 0.25 s at 48000 Hz.
    const size_t preRoll = 25 * 480;  // 0.25 s in whole blocks
    // "--tail 0.05" at 48000 Hz is 2400 frames.
    const size_t tail = 2400;
    const size_t skip = preRoll + engine::getLatencySamples(480);
    std::vector<float> left, right;
    std::vector<std::vector<float>> block(6, std::vector<float>(480));
    // Feeds 480-frame blocks until skip + 9000 + 2400 output samples are collected. Input sample n
    // enters at position preRoll + n, with silence before and after, and process works in place,
    // so channels 0 and 1 then hold the two ears.
    for (size_t fed = 0; left.size() < skip + input[0].size() + tail; fed += 480) {
        std::vector<float*> pointers;
        for (size_t c = 0; c < 6; ++c) {
            for (size_t i = 0; i < 480; ++i) {
                const size_t at = fed + i;
                // at - preRoll is evaluated only once at >= preRoll, so the unsigned subtraction
                // cannot wrap.
                block[c][i] = at >= preRoll && at - preRoll < input[c].size() ? input[c][at - preRoll] : 0.0f;
            }
            pointers.push_back(block[c].data());
        }
        engine->process(pointers.data(), 480, false);
        left.insert(left.end(), block[0].begin(), block[0].end());
        right.insert(right.end(), block[1].begin(), block[1].end());
    }

    ASSERT_EQ(out[0].size(), input[0].size() + tail);
    EXPECT_GT(peak(out[0]), 0.01f);
    for (size_t i = 0; i < out[0].size(); ++i) {
        // Exact float equality: the command must take exactly the same arithmetic path as this
        // hand-driven loop.
        ASSERT_EQ(out[0][i], left[skip + i]) << i;
        ASSERT_EQ(out[1][i], right[skip + i]) << i;
    }
}

TEST_F(RenderCommandTest, LatencyIsRemovedExactlyForEveryBlockSize)
{
    // The down-mix path has no delay of its own: an impulse at 1000 must come out at 1000.
    const Planar input = impulses(2, 4000, 0, 1000);
    // With --tail 0 the output is exactly as long as the 4000-frame input.
    const Planar reference = renderOk(input, {"--downmix", "--float", "--tail", "0"});
    ASSERT_EQ(reference[0].size(), 4000u);
    EXPECT_EQ(peak(reference[0], 0, 1000), 0.0f);
    EXPECT_GT(std::fabs(reference[0][1000]), 0.1f);

    // Blocks such as 64 and 1000 do not divide 4000 evenly, so partial final blocks must not shift
    // or change the output.
    for (const char* block : {"64", "100", "512", "1000"}) {
        const Planar downmix = renderOk(input, {"--downmix", "--float", "--tail", "0", "--block", block});
        EXPECT_EQ(downmix, reference) << block;
    }
    // Binaural renders at other block sizes are compared within 1e-6 rather than exactly.
    const Planar binaural = renderOk(input, {"--float", "--tail", "0.1"});
    for (const char* block : {"100", "2048"}) {
        const Planar other = renderOk(input, {"--float", "--tail", "0.1", "--block", block});
        ASSERT_EQ(other[0].size(), binaural[0].size());
        for (size_t i = 0; i < other[0].size(); ++i)
            ASSERT_NEAR(other[0][i], binaural[0][i], 1e-6f) << block << " " << i;
    }
}

TEST_F(RenderCommandTest, RoomTailIsRenderedAfterTheInputEnds)
{
    const size_t frames = 2000;
    // The impulse sits at frame 1999 of channel 1, so all room energy must arrive after the input
    // ends.
    const Planar input = impulses(2, frames, 1, frames - 1);  // the very last sample
    const Result result = render(input, {"--float", "--json"});
    ASSERT_EQ(result.code, 0) << result.err;
    const Planar out = readSound(dir.file("out.wav"));
    // With no --tail, the renderer decides the length itself, and it must reach past the room
    // delay.
    ASSERT_GT(out[0].size(), frames + levels::roomDelaySamples + 200);
    EXPECT_GT(peak(out[1], frames + levels::roomDelaySamples), 1e-3f);  // room part after its delay
    // The tail stops where it fell below a 24-bit step.
    EXPECT_LT(peak(out[0], out[0].size() - 100), 1e-6f);
    // The JSON summary must report the tail as the output length minus the 2000 input frames.
    EXPECT_NE(result.out.find("\"tail_frames\":" + std::to_string(out[0].size() - frames)), std::string::npos)
        << result.out;
}

TEST_F(RenderCommandTest, OptionsChangeTheSoundAsTheyShould)
{
    const Planar input = noise(2, 4800);
    const Planar plain = renderOk(input, {"--float", "--tail", "0"});
    const float plainPeak = peak(plain[0]);

    // Correction filter of "Kaldervine Test" is half the level of the default model.
    const Planar kaldervine = renderOk(input, {"--float", "--tail", "0", "--headphone", "Kaldervine Test"});
    EXPECT_NEAR(peak(kaldervine[0]) / plainPeak, 0.5f, 1e-4f);

    // -6.0206 dB is half; the pre-roll lets the gain ramp settle before the first sample.
    const Planar quieter = renderOk(input, {"--float", "--tail", "0", "--master-gain", "-6.0206"});
    for (size_t i = 0; i < plain[0].size(); i += 97)
        ASSERT_NEAR(quieter[0][i], 0.5f * plain[0][i], 1e-5f) << i;

    // Muting both loudspeakers silences the file from its first sample.
    const Planar muted = renderOk(input, {"--float", "--tail", "0", "--mute", "L,R"});
    EXPECT_LT(peak(muted[0]), 1e-6f);
    // Soloing L drops R's contribution: the result differs from both the mix and silence.
    const Planar soloL = renderOk(input, {"--float", "--tail", "0", "--solo", "L"});
    EXPECT_GT(peak(soloL[0]), 0.01f);
    EXPECT_NE(soloL[0], plain[0]);

    // Turning the head moves the sources: the ears change.
    const Planar turned = renderOk(input, {"--float", "--tail", "0", "--yaw", "90"});
    EXPECT_NE(turned[0], plain[0]);

    // Yaw goes from 0 at time 0 to 90 at 0.05 s, which is 2400 samples at 48000 Hz.
    std::ofstream(dir.file("turn.csv")) << "time_s,yaw,pitch,roll\n0,0,0,0\n0.05,90,0,0\n";
    const Planar tracked = renderOk(input, {"--float", "--tail", "0", "--head-track", dir.file("turn.csv")});
    // The first block (512 samples) still hears the head straight ahead.
    EXPECT_EQ(std::vector<float>(tracked[0].begin(), tracked[0].begin() + 512),
              std::vector<float>(plain[0].begin(), plain[0].begin() + 512));
    EXPECT_NE(tracked[0], plain[0]);
}

TEST_F(RenderCommandTest, TwentyFourBitOutputIsTheDefault)
{
    const Result result = render(noise(2, 1000), {"--tail", "0"});
    ASSERT_EQ(result.code, 0) << result.err;
    std::ifstream file(dir.file("out.wav"), std::ios::binary);
    char header[36];
    file.read(header, sizeof header);
    // Offset 34 holds the low byte of bits per sample when the fmt chunk directly follows the
    // 12-byte RIFF header.
    EXPECT_EQ(header[34], 24);  // bits per sample of the fmt chunk
    EXPECT_NE(result.out.find(": Stereo, 48000 Hz, "), std::string::npos) << result.out;
}

TEST_F(RenderCommandTest, BadInputFailsWithAClearMessageAndWritesNothing)
{
    // Each file below triggers one failure case: a wrong channel count, a wrong rate, no sound
    // data, a malformed head track, and an existing output that must survive.
    writeWav(dir.file("three.wav"), noise(3, 100));
    writeWav(dir.file("cd.wav"), noise(2, 100), 44100);
    writeWav(dir.file("stereo.wav"), noise(2, 100));
    writeWav(dir.file("six.wav"), noise(6, 100));
    std::ofstream(dir.file("text.wav")) << "just text";
    std::ofstream(dir.file("bad.csv")) << "0,0,0\n";
    std::ofstream(dir.file("existing.wav")) << "keep me";
    const std::string stereo = dir.file("stereo.wav");
    const std::string out = dir.file("out.wav");
    const std::string d = data.directory().string();

    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{dir.file("missing.wav"), out, "--data", d}, "cannot read " + dir.file("missing.wav") + ": no such file"},
        {{dir.file("text.wav"), out, "--data", d}, "cannot read " + dir.file("text.wav")},
        {{dir.file("three.wav"), out, "--data", d}, "has 3 channels, which fits no speaker setup"},
        {{dir.file("six.wav"), out, "--data", d, "--setup", "7.1.4"}, "has 6 channels but 7.1.4 needs 12"},
        {{dir.file("cd.wav"), out, "--data", d}, "has no room responses for 44100 Hz; it has 48000 Hz"},
        {{stereo, out, "--data", dir.file("nowhere")},
         "no data set at " + dir.file("nowhere") + ": build it with `veska-data build --out " + dir.file("nowhere") + "`"},
        {{stereo, out, "--data", d, "--headphone", "Nope"},
         "unknown headphone \"Nope\"; the data set has:\n  Veltran Test B\n  Kaldervine Test\n  Other Phones"},
        {{stereo, dir.file("existing.wav"), "--data", d}, "exists; add --force to overwrite it"},
        {{stereo, dir.file("no/such/dir/out.wav"), "--data", d}, "no directory"},
        {{stereo, dir.file("out.mp3"), "--data", d}, "unknown file type"},
        {{stereo, dir.file("out.flac"), "--data", d, "--float"}, "32-bit float samples are not possible"},
        {{stereo, out, "--data", d, "--solo", "1", "--mute", "L"}, "channel 1 is both soloed and muted"},
        {{stereo, out, "--data", d, "--mute", "C"}, "--mute: no channel \"C\" in Stereo"},
        {{stereo, out, "--data", d, "--head-track", dir.file("bad.csv")}, "line 1: expected time_s,yaw,pitch,roll"},
        {{stereo, "/proc/veska-out.wav", "--data", d}, "cannot write /proc/veska-out.wav"},
    };
    // The directory listing taken before the runs must stay unchanged after each failing run, so
    // neither the output nor a temporary file may remain.
    const std::vector<std::string> before = dir.entries();
    for (const auto& c : cases) {
        const Result result = run(c.args);
        EXPECT_EQ(result.code, Failure) << testing::PrintToString(c.args);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Failures write only to the error stream.
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(dir.entries(), before) << result.err;  // no output, no temporary file
    }
    std::ifstream kept(dir.file("existing.wav"));
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(content, "keep me");
}

TEST_F(RenderCommandTest, ListsTheHeadphonesInThePluginOrder)
{
    // --list-headphones needs no input or output path; the names come one per line, each followed
    // by a newline.
    const Result result = run({"--list-headphones", "--data", data.directory().string()});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "Veltran Test B\nKaldervine Test\nOther Phones\n");
}
