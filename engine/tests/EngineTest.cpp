/*
 * Drives the whole Engine over generated data sets and checks the samples it produces. The tests
 * cover impulse arrival times, the choice of block size under a latency limit, head rotation, the
 * ITU down-mix, master gain ramps, mute and solo, level meters, construction failures, the mapping
 * from result codes to exceptions, and the absence of allocations on the audio thread. The helper
 * run fills per-sample input in host-sized blocks, lets a callback change the engine before each
 * call, processes in place and collects channels 0 and 1 as left and right. Expected impulse
 * heights are scaled by gateOnset, because a gate opening from silence lowers the first sample.
 */
#include "engine/Engine.h"
#include "engine/EngineExceptions.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/DataSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace quolt::mirova::engine {
namespace {

using test::DataSet;
namespace impulses = test::impulses;

// The left and right output of every process call, appended in order, so index i is input sample
// i.
struct Output {
    std::vector<float> left, right;
};

// Runs `total` samples through the engine in host blocks of `hostBlock`.
// input(channel, sample) gives the input; before(call) may manipulate the
// engine before each call.
template <typename Input, typename Before>
Output run(IEngine& engine, std::size_t channels, std::size_t hostBlock, std::size_t total, Input input,
           Before before)
{
    Output out;
    // The buffers hold a full host block. The last call may pass fewer samples, and only those n
    // are copied out.
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(hostBlock));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    // For example, total 1000 with host block 480 gives calls of 480, 480 and 40 samples.
    for (std::size_t start = 0, call = 0; start < total; start += hostBlock, ++call) {
        const std::size_t n = std::min(hostBlock, total - start);
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < n; ++i)
                buffers[c][i] = input(c, start + i);
        // The callback runs after the input is written and before processing, so a change made at
        // call k already applies to block k.
        before(call);
        // The engine writes its output back into the same buffers, so channels 0 and 1 are read
        // back as the left and right ears.
        engine.process(pointers.data(), n, false);
        out.left.insert(out.left.end(), buffers[0].begin(), buffers[0].begin() + static_cast<long>(n));
        out.right.insert(out.right.end(), buffers[1].begin(), buffers[1].begin() + static_cast<long>(n));
    }
    return out;
}

// The same loop without a per-call callback.
template <typename Input>
Output run(IEngine& engine, std::size_t channels, std::size_t hostBlock, std::size_t total, Input input)
{
    return run(engine, channels, hostBlock, total, input, [](std::size_t) {});
}

// First gate gain of an onset from silence: the release envelope's first step.
float gateOnset(int sampleRate)
{
    // At 48 kHz this gives trunc(4.8) = 4 samples and a first gain of 1 − exp(−7.1972246/4) ≈
    // 0.835. At 96 kHz it gives trunc(9.6) = 9 samples.
    const double releaseSamples = std::trunc(sampleRate * 0.1 / 1000.0);
    return static_cast<float>(1.0 - std::exp(-7.1972246 / releaseSamples));
}

// Every sample equals the expected impulses (position -> value) and is 0 elsewhere.
void expectImpulses(const std::vector<float>& signal, const std::map<std::size_t, float>& expected, const char* ear)
{
    // Every sample is compared, so a shifted impulse or any stray nonzero sample fails.
    // ASSERT_NEAR only leaves this helper, so the calling test carries on.
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const auto it = expected.find(i);
        const float want = it == expected.end() ? 0.0f : it->second;
        ASSERT_NEAR(signal[i], want, 1e-5f) << ear << " sample " << i;
    }
}

struct LatencyCase {
    int sampleRate;
    unsigned long hostBlock;
    unsigned long internalBlock;
    std::size_t base;
    unsigned long latencyLimit = 0; // 0: the host block alone decides
};

class EngineImpulse : public testing::TestWithParam<LatencyCase> {};

// An impulse on L (-30/0) at head rotation 0: the direct part arrives N + base
// + the HRIR's own delay later, the room part room-part-delay samples after
// the direct part.
TEST_P(EngineImpulse, DirectAndRoomPartsArriveAtTheirDelays)
{
    const LatencyCase c = GetParam();
    DataSet data(impulses::contents({44100, 48000, 96000}, {44100, 48000, 96000}));
    // With no limit the host block goes straight to the engine. With a limit, internalBlockSize
    // picks the engine block first.
    const unsigned long block = c.latencyLimit == 0 ? c.hostBlock : internalBlockSize(c.hostBlock, c.latencyLimit);
    Engine engine(c.sampleRate, block, data.path(), impulses::stereoSetup(), impulses::kModel);
    // Per the table, host blocks of 480 and 100 become internal blocks of 512 and 128.
    EXPECT_EQ(engine.getBlockSize(), c.internalBlock);
    if (c.latencyLimit == 0) {
        EXPECT_EQ(getLatencySamples(c.hostBlock), c.internalBlock);
    }

    // The impulse comes 100 ms into the run, for example at sample 4800 at 48 kHz.
    const std::size_t t0 = static_cast<std::size_t>(c.sampleRate / 10);
    const auto out = run(engine, 2, c.hostBlock, t0 + 4000,
                         [&](std::size_t ch, std::size_t i) { return ch == 0 && i == t0 ? 1.0f : 0.0f; });

    const float g = gateOnset(c.sampleRate);
    // At 48 kHz with 512 samples this is 4800 + 512 + 14 = 5326. The HRIR delay for each ear and
    // the room delay are added on top.
    const std::size_t start = t0 + c.internalBlock + c.base;
    const std::size_t roomDelay = impulses::kRoomDelayBase;  // orientation 0
    expectImpulses(out.left,
                   {{start + impulses::hrirLeftDelay(-30), g}, {start + roomDelay, impulses::kRoomImpulseGain * g}}, "left");
    expectImpulses(out.right,
                   {{start + impulses::hrirRightDelay(0), g},
                    {start + roomDelay + impulses::kRoomImpulseRightOffset, impulses::kRoomImpulseGain * g}},
                   "right");
}

// The base offset grows with the rate: 13 at 44.1 kHz, 14 at 48 kHz and 27 at 96 kHz.
INSTANTIATE_TEST_SUITE_P(Table, EngineImpulse,
                         testing::Values(LatencyCase{48000, 512, 512, 14}, LatencyCase{48000, 480, 512, 14},
                                         LatencyCase{48000, 100, 128, 14}, LatencyCase{48000, 1024, 1024, 14},
                                         LatencyCase{44100, 512, 512, 13}, LatencyCase{96000, 512, 512, 27},
                                         // Host blocks above the latency limit are split.
                                         LatencyCase{48000, 8192, 512, 14, 512}, LatencyCase{48000, 1000, 128, 14, 128},
                                         LatencyCase{48000, 3000, 1024, 14, 1024}));

TEST(EngineLatency, LimitIsTheNearestChoiceAtOrBelowIt)
{
    struct Case {
        unsigned long hostBlock;
        unsigned long limit;
        unsigned long internalBlock;
    };
    // Per these cases, a host block of 64 under a limit of 512 stays 64, 480 becomes 512 and 100
    // becomes 128. With a host block of 8192, limits of 300, 0 and 100000 give 256, 128 and 1024.
    const Case cases[] = {{64, 512, 64},     {480, 512, 512},   {8192, 512, 512}, {8192, 1024, 1024},
                          {8192, 100000, 1024}, {8192, 300, 256}, {8192, 0, 128},   {100, 128, 128}};
    for (const auto& c : cases) {
        EXPECT_EQ(internalBlockSize(c.hostBlock, c.limit), c.internalBlock) << c.hostBlock << " / " << c.limit;
    }
}

// Yaw 30: L (-30) is heard from -60, R (30) from 0, and the room parts of
// orientation 30 (delay 110, impulse at sample 1 / 4) are used.
TEST(EngineHeadRotation, Yaw30MovesTheLoudspeakersAndTheRoomKey)
{
    DataSet data(impulses::contents({48000}, {48000}));
    Engine engine(48000, 512, data.path(), impulses::stereoSetup(), impulses::kModel);
    // A rotation waits for IRs still being prepared.
    ASSERT_TRUE(engine.waitForPreparedIrs(std::chrono::seconds(60)));
    engine.setHeadRotation(30.0f, 0.0f, 0.0f);
    // Two impulses 4800 samples apart, one on each input, so each loudspeaker's response is
    // checked on its own.
    const std::size_t tL = 4800, tR = 9600;
    const auto out = run(engine, 2, 512, 14000, [&](std::size_t ch, std::size_t i) {
        return (ch == 0 && i == tL) || (ch == 1 && i == tR) ? 1.0f : 0.0f;
    });
    const float g = gateOnset(48000);
    // Both arrivals sit one block (512) plus 14 samples after their input: at 5326 and 10126.
    const std::size_t sL = tL + 512 + 14, sR = tR + 512 + 14;
    // The room delay grows by one step per orientation index. The left ear's room impulse then
    // sits k samples in, and the right ear's k + 3.
    const std::size_t room = impulses::kRoomDelayBase + impulses::kRoomDelayStep * impulses::orientationIndex(30);
    const std::size_t k = static_cast<std::size_t>(impulses::orientationIndex(30));
    const float rg = impulses::kRoomImpulseGain * g;
    expectImpulses(out.left,
                   {{sL + impulses::hrirLeftDelay(-60), g}, {sL + room + k, rg}, {sR + impulses::hrirLeftDelay(0), g},
                    {sR + room + k, rg}},
                   "left");
    expectImpulses(out.right,
                   {{sL + impulses::hrirRightDelay(0), g}, {sL + room + k + 3, rg}, {sR + impulses::hrirRightDelay(0), g},
                    {sR + room + k + 3, rg}},
                   "right");
}

TEST(EngineHeadRotation, NonFiniteAnglesKeepTheCurrentRotation)
{
    DataSet data(impulses::contents({48000}, {48000}));
    Engine engine(48000, 512, data.path(), impulses::stereoSetup(), impulses::kModel);
    // A NaN first angle and an infinite second angle are both dropped. The output below therefore
    // matches rotation 0: L heard from -30 with the base room delay.
    engine.setHeadRotation(std::nanf(""), 0.0f, 0.0f);
    engine.setHeadRotation(0.0f, INFINITY, 0.0f);
    const std::size_t t0 = 4800;
    const auto out = run(engine, 2, 512, 6000,
                         [&](std::size_t ch, std::size_t i) { return ch == 0 && i == t0 ? 1.0f : 0.0f; });
    const float g = gateOnset(48000);
    const std::size_t s = t0 + 512 + 14;
    expectImpulses(out.left,
                   {{s + impulses::hrirLeftDelay(-30), g}, {s + impulses::kRoomDelayBase, impulses::kRoomImpulseGain * g}}, "left");
}

TEST(EngineHeadRotation, RotationAfterStartCrossFadesToTheNewIrs)
{
    DataSet data(impulses::contents({48000}, {48000}));
    Engine engine(48000, 512, data.path(), impulses::stereoSetup(), impulses::kModel);
    ASSERT_TRUE(engine.waitForPreparedIrs(std::chrono::seconds(60)));  // rotations hand over ready spectra
    const std::size_t t0 = 9600;
    // The rotation is set before call 4 (samples 2048 to 2559), well before the impulse at 9600.
    // By the time the impulse arrives only the new responses are heard: L from -60, with the room
    // shifted by one step and one sample.
    const auto out = run(
        engine, 2, 512, 12000, [&](std::size_t ch, std::size_t i) { return ch == 0 && i == t0 ? 1.0f : 0.0f; },
        [&](std::size_t call) {
            if (call == 4)
                engine.setHeadRotation(30.0f, 0.0f, 0.0f);
        });
    const float g = gateOnset(48000);
    const std::size_t s = t0 + 512 + 14;
    const std::size_t room = impulses::kRoomDelayBase + impulses::kRoomDelayStep;
    expectImpulses(out.left, {{s + impulses::hrirLeftDelay(-60), g}, {s + room + 1, impulses::kRoomImpulseGain * g}}, "left");
}

// Down-mix enabled: the output follows it within 10 ms, and solo does not change it.
TEST(EngineDownMix, OutputFollowsTheDownMixWithin10MsAndIgnoresSolo)
{
    // Four inputs with constant levels: channel 0 at 0.5 and channel 2 at 1, the rest silent.
    DataSet data(impulses::contents({48000}, {48000}));
    Engine engine(48000, 512, data.path(), impulses::threeOneSetup(), impulses::kModel);
    const std::size_t switchCall = 10;
    const auto out = run(
        engine, 4, 512, 30 * 512,
        [](std::size_t ch, std::size_t) { return ch == 0 ? 0.5f : ch == 2 ? 1.0f : 0.0f; },
        [&](std::size_t call) {
            if (call == switchCall)
                engine.setItuDownMixEnabled(true);
            if (call == 20)
                engine.setChannelState(0, ChannelState::Solo);
        });
    // Channel 0 reaches the left ear only and channel 2 reaches both ears at 0.707, each scaled by
    // 0.435.
    const float left = 0.435f * (0.5f + 0.707f), right = 0.435f * 0.707f;
    // The check starts one block after the switch call, plus 479 samples (10 ms at 48 kHz): (10 +
    // 1) × 512 + 479 = 6111. The solo at call 20 falls inside the checked range.
    for (std::size_t i = (switchCall + 1) * 512 + 479; i < out.left.size(); ++i) {
        ASSERT_NEAR(out.left[i], left, 1e-6f) << i;
        ASSERT_NEAR(out.right[i], right, 1e-6f) << i;
    }
}

TEST(EngineMasterGain, ReachesMinus96DbAfter200MsOnBothChannels)
{
    DataSet data(impulses::contents({48000}, {48000}));
    Engine engine(48000, 512, data.path(), impulses::stereoSetup(), impulses::kModel);
    // With the down-mix on from the start, a constant input of 1 reads 0.435 on the left until the
    // gain changes.
    engine.setItuDownMixEnabled(true);
    const std::size_t switchCall = 4;
    const auto out = run(
        engine, 2, 512, 40 * 512, [](std::size_t, std::size_t) { return 1.0f; },
        [&](std::size_t call) {
            if (call == switchCall)
                engine.setMasterGain(-96.0f);
        });
    // 10^(−96/20) ≈ 1.585e-5.
    const float target = std::pow(10.0f, -96.0f / 20.0f);
    // The gain is set before call 4, but its effect shows one block later, at 5 × 512 = 2560.
    const std::size_t start = (switchCall + 1) * 512;
    EXPECT_NEAR(out.left[start - 1], 0.435f, 1e-6f);
    // 4800 samples (100 ms) in, the output lies halfway between the old and new levels, so the
    // ramp is linear in amplitude over 9600 samples.
    EXPECT_NEAR(out.left[start + 4799], 0.435f * (1.0f + target) / 2.0f, 1e-5f);
    for (std::size_t i = 0; i + start < out.left.size(); ++i)
        ASSERT_EQ(out.left[start + i], out.right[start + i]) << i;
    for (std::size_t i = start + 9599; i < out.left.size(); ++i)
        ASSERT_NEAR(out.left[i], 0.435f * target, 1e-9f) << i;
    // Sample 9598 is still above the target, so the ramp lands on it exactly at sample 9599 (200
    // ms).
    EXPECT_GT(out.left[start + 9598], 0.435f * target);
}

// Mute and solo act on the binaural path; out-of-range or unknown states are ignored.
TEST(EngineChannelState, MutedOrOutSoloedLoudspeakerIsNotHeard)
{
    struct Case {
        unsigned long channel;
        unsigned int state;
        bool leftHeard;
    };
    // States are passed as raw numbers so that 3, which must be ignored, can be given too. Channel
    // 12 lies past the two loudspeakers of the stereo setup and must also be ignored.
    for (const Case c : {Case{0, 2, false}, Case{1, 1, false}, Case{0, 1, true}, Case{12, 1, true}, Case{0, 3, true}}) {
        DataSet data(impulses::contents({48000}, {48000}));
        Engine engine(48000, 512, data.path(), impulses::stereoSetup(), impulses::kModel);
        engine.setChannelState(c.channel, static_cast<ChannelState>(c.state));
        const std::size_t t0 = 24000;  // after the 200 ms fade
        const auto out = run(engine, 2, 512, t0 + 2000,
                             [&](std::size_t ch, std::size_t i) { return ch == 0 && i == t0 ? 1.0f : 0.0f; });
        // The direct impulse arrives at about 0.83 after the gate, so 0.5 separates heard from
        // silent.
        const float peak = *std::max_element(out.left.begin(), out.left.end());
        EXPECT_EQ(peak > 0.5f, c.leftHeard) << "channel " << c.channel << " state " << c.state;
    }
}

TEST(EngineLevels, MetersReportInputAndOutputLevels)
{
    DataSet data(impulses::contents({48000}, {48000}));
    Engine engine(48000, 512, data.path(), impulses::stereoSetup(), impulses::kModel);
    // Before any processing the meters report the -150 dB floor.
    EXPECT_EQ(engine.getInputLevels()[0].rms, -150.0f);
    EXPECT_EQ(engine.getOutputLevels()[1].peak, -150.0f);
    engine.setItuDownMixEnabled(true);
    // 4 s: the peaks of the first 10 ms (still binaural) have been held for their 3 s.
    run(engine, 2, 512, 4 * 48000, [](std::size_t ch, std::size_t) { return ch == 0 ? 0.5f : 0.0f; });
    const auto in = engine.getInputLevels();
    ASSERT_EQ(in.size(), 2u);
    // A constant 0.5 gives 20·log10(0.5) = −6.0206 dB for both RMS and peak.
    EXPECT_NEAR(in[0].rms, -6.0206f, 1e-3f);
    EXPECT_NEAR(in[0].peak, -6.0206f, 1e-3f);
    EXPECT_EQ(in[1].rms, -150.0f);
    const auto out = engine.getOutputLevels();
    // 0.5 × 0.435 down-mixed is about −13.24 dB, because the louder binaural peaks have already
    // expired.
    EXPECT_NEAR(out[0].peak, 20.0f * std::log10(0.5f * 0.435f), 1e-3f);
    EXPECT_EQ(out[1].peak, -150.0f);
}

// The editor reads the meters on its own thread while the audio thread writes them.
TEST(EngineLevels, AnotherThreadReadsWholeLevelsWithoutLocks)
{
    DataSet data(impulses::contents({48000}, {48000}));
    Engine engine(48000, 128, data.path(), impulses::stereoSetup(), impulses::kModel);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    // The reader spins until the audio run ends. A NaN fails every comparison, so torn or invalid
    // values are counted as bad too.
    std::thread reader([&] {
        while (!stop.load()) {
            auto levels = engine.getInputLevels();
            const auto out = engine.getOutputLevels();
            levels.insert(levels.end(), out.begin(), out.end());
            for (const Level& l : levels)
                if (!(l.rms >= -150.0f && l.rms <= 20.0f && l.peak >= -150.0f && l.peak <= 20.0f))
                    ++bad;
        }
    });
    run(engine, 2, 128, 48000, [](std::size_t ch, std::size_t i) { return ch == 0 ? 0.25f * std::sin(0.01f * i) : 0.0f; });
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    // A sine of amplitude 0.25 peaks near −12.04 dB, so it must read above −13.
    EXPECT_GT(engine.getInputLevels()[0].peak, -13.0f);
}

TEST(EngineConstruction, FailuresRaiseTheirExceptions)
{
    DataSet data(impulses::contents({44100, 48000}, {48000}));
    // Only construction is tested: the engine is destroyed at once, and only what it throws
    // matters.
    auto build = [&](double rate, const std::vector<Speaker>& speakers, const std::string& model) {
        Engine engine(rate, 512, data.path(), speakers, model);
    };
    // No room file at 44.1 kHz; no such headphone model; nothing at all at 96 kHz.
    EXPECT_THROW(build(44100.0, impulses::stereoSetup(), impulses::kModel), FlatbufferDatFileNotFoundException);
    EXPECT_THROW(build(48000.0, impulses::stereoSetup(), "Unknown Phones"), FlatbufferDatFileIrNotFoundException);
    EXPECT_THROW(build(96000.0, impulses::stereoSetup(), impulses::kModel), FlatbufferDatFileNotReadableException);
    EXPECT_THROW(build(48000.0, {impulses::stereoSetup()[0]}, impulses::kModel), SpeakerSetupTooSmallException);
    EXPECT_NO_THROW(build(48000.0, impulses::threeOneSetup(), impulses::kModel));

    // The model list comes from the HPC file, so removing that file makes the listing itself
    // throw.
    EXPECT_EQ(getAvailableHpcModels(data.path()), std::vector<std::string>{impulses::kModel});
    std::filesystem::remove(data.path().getHpcDatFilePath());
    EXPECT_THROW(getAvailableHpcModels(data.path()), FlatbufferDatFileNotFoundException);
}

TEST(EngineExceptions, ResultCodesMapToExceptions)
{
    using R = DatFileLoadResult;
    EXPECT_NO_THROW(evaluateDatFileLoadResult(R::Ok));
    EXPECT_THROW(evaluateDatFileLoadResult(R::FileNotFound), FlatbufferDatFileNotFoundException);
    EXPECT_THROW(evaluateDatFileLoadResult(R::FileNotReadable), FlatbufferDatFileNotReadableException);
    EXPECT_THROW(evaluateDatFileLoadResult(R::IrNotFound), FlatbufferDatFileIrNotFoundException);
    EXPECT_THROW(evaluateDatFileLoadResult(R::SampleRateNotFound), FlatbufferDatFileSampleRateNotFoundException);
    // An unsupported filter type is reported as an unreadable file, not as a separate exception.
    EXPECT_THROW(evaluateDatFileLoadResult(R::UnsupportedFilterType), FlatbufferDatFileNotReadableException);
    // A code from a damaged record counts as not readable.
    EXPECT_THROW(evaluateDatFileLoadResult(static_cast<R>(77)), FlatbufferDatFileNotReadableException);
}

// After construction nothing on the audio thread allocates: processing,
// every manipulator, and bursts of head rotations over the whole sphere.
TEST(EngineRealTime, ProcessAndManipulatorsDoNotAllocate)
{
    DataSet data(impulses::contents({48000}, {48000}));
    Engine engine(48000, 128, data.path(), impulses::threeOneSetup(), impulses::kModel);
    // 300-sample buffers: calls alternate between 300 and 64 samples, exercising both splitting
    // and short blocks.
    std::vector<std::vector<float>> buffers(4, std::vector<float>(300, 0.1f));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    // Counting starts after construction, so only processing and the setters below are measured.
    test::CountAllocations counter;
    for (int call = 0; call < 200; ++call) {
        // The yaw sweeps from -180 in steps of 7 degrees modulo 360, and the other two angles
        // follow it at a third and minus a fifth, so the sweep covers the whole sphere.
        const float angle = static_cast<float>(call * 7 % 360) - 180.0f;
        engine.setHeadRotation(angle, angle / 3.0f, -angle / 5.0f);
        if (call % 10 == 0) {
            engine.setChannelState(static_cast<unsigned long>(call / 10 % 4), ChannelState::Solo);
            engine.setAmbience(call % 200 - 100);
            engine.setItdScaleFactor(50 + call % 100);
            engine.setMasterGain(-static_cast<float>(call % 20));
            engine.setHpcFilterOn(call % 20 == 0);
            engine.setHpcLowshelfGain(2.0f);
            engine.setHpcHighshelfGain(-2.0f);
            engine.setLfe10DbGainEnabled(call % 20 == 0);
            engine.setItuDownMixEnabled(call % 30 == 0);
        }
        // Every 50th call also passes true as the last argument of process.
        engine.process(pointers.data(), call % 3 == 0 ? 300 : 64, call % 50 == 49);
    }
    // A burst of 100 rotations with no processing in between.
    for (int i = 0; i < 100; ++i)
        engine.setHeadRotation(static_cast<float>(i), 0.0f, 0.0f);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
}  // namespace quolt::mirova::engine
