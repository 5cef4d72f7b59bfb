/*
 * Tests the dynamics building blocks and the px helper functions, through both the C handles and
 * the C++ classes. The blocks covered are peak and RMS detectors, ramp generation, fixed and
 * variable delays, gate gain, gain envelope and envelope follower. Most cases feed short
 * hand-built blocks and compare outputs exactly, so the expected values document sample-level
 * behaviour: hold and window lengths, ramp lengths and step sizes, delay clamping and truncation,
 * and gate timing. Several tests split one signal across process calls to show that state carries
 * between blocks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pexa/Factory.h"
#include "pexa/dynamics/Delay.h"
#include "pexa/dynamics/Detectors.h"
#include "pexa/dynamics/Gate.h"
#include "pexa/dynamics/RampGenerator.h"
#include "pexa/px_delay.h"
#include "pexa/px_detector.h"
#include "pexa/px_gate_gain.h"
#include "pexa/px_helpers.h"
#include "pexa/px_ramp_generator.h"

using namespace quolt::pexa;

TEST(PeakDetector, HoldsThenDropsInOneStep)
{
    auto* detector = px_peak_detector_create(4);
    struct Step { float in; float peak; };
    // With size 4, the peak of 1 is reported for three calls and falls to 0 at once on the fourth,
    // with no decay. Levels are absolute, so -0.75 reads 0.75.
    const Step steps[] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {-0.75f, 0.75f}};
    for (const auto& s : steps) {
        px_peak_detector_process(detector, &s.in, 1);
        EXPECT_EQ(px_peak_detector_get_peak(detector), s.peak) << s.in;
    }
    px_peak_detector_destroy(detector);
    // A null handle reads as 0.
    EXPECT_EQ(px_peak_detector_get_peak(nullptr), 0.0f);
}

TEST(RmsDetector, ReportsTheLastCompleteWindow)
{
    auto* detector = px_rms_detector_create(4);
    const float block[] = {1.0f, -1.0f, 1.0f};
    // Window of 4: three samples complete no window, so the reading is still 0. The fourth sample
    // completes a window of plus or minus 1, whose RMS is 1.
    px_rms_detector_process(detector, block, 3);
    EXPECT_EQ(px_rms_detector_get_rms(detector), 0.0f);
    const float last = -1.0f;
    px_rms_detector_process(detector, &last, 1);
    EXPECT_EQ(px_rms_detector_get_rms(detector), 1.0f);
    const float quiet[] = {0.5f, 0.5f, 0.5f};
    px_rms_detector_process(detector, quiet, 3); // incomplete window keeps the old value
    EXPECT_EQ(px_rms_detector_get_rms(detector), 1.0f);
    // This single sample completes a second window of four 0.5 values, so the RMS becomes 0.5.
    px_rms_detector_process(detector, quiet, 1);
    EXPECT_EQ(px_rms_detector_get_rms(detector), 0.5f);
    px_rms_detector_destroy(detector);
}

TEST(RmsDetector, SineWindowGivesAmplitudeOverRootTwo)
{
    // 480 samples at 48 kHz span exactly one period of 100 Hz, so the window holds a whole cycle
    // and the RMS is the amplitude over sqrt(2).
    RmsDetector detector(480);
    std::vector<float> sine(480);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.8f * std::sin(2.0f * 3.1415927f * 100.0f * float(i) / 48000.0f);
    detector.process(sine.data(), sine.size());
    EXPECT_NEAR(detector.getRms(), 0.8f / std::sqrt(2.0f), 1e-4f);
}

TEST(RampGenerator, OneMillisecondAt48kHzTakes48Samples)
{
    // 1 ms at 48 kHz gives 48 samples. The first output is already one step up, (i + 1)/48, and
    // sample 47 lands on exactly 1.
    auto* ramp = px_ramp_generator_create(1, 48000, 0.0f);
    px_ramp_generator_set_destination_value(ramp, 1.0f);
    std::vector<float> out(60, -1.0f);
    px_ramp_generator_process(ramp, out.data(), 30);
    px_ramp_generator_process(ramp, out.data() + 30, 30); // state carries across blocks
    for (std::size_t i = 0; i < 48; ++i)
        EXPECT_NEAR(out[i], float(i + 1) / 48.0f, 1e-6f) << i;
    for (std::size_t i = 47; i < 60; ++i)
        EXPECT_EQ(out[i], 1.0f) << i;
    px_ramp_generator_destroy(ramp);
}

TEST(RampGenerator, ZeroLengthJumpsAndRetargetingRestartsFromTheCurrentValue)
{
    // A 0 ms duration gives a ramp length of 0, so every value jumps straight to its target,
    // including the initial value.
    auto* jump = px_ramp_generator_create(0, 48000, 0.25f);
    float v = 0.0f;
    px_ramp_generator_process(jump, &v, 1);
    EXPECT_EQ(v, 0.25f);
    px_ramp_generator_set_destination_value(jump, 0.75f);
    px_ramp_generator_process(jump, &v, 1);
    EXPECT_EQ(v, 0.75f);
    px_ramp_generator_destroy(jump);

    // 8 ms at 1000 Hz is 8 samples, so each step is 1/8 and four samples reach 0.5.
    RampGenerator ramp(8, 1000, 0.0f); // 8 samples
    EXPECT_EQ(ramp.getRampLength(), 8u);
    ramp.setDestinationValue(1.0f);
    std::vector<float> out(4);
    ramp.process(out.data(), out.size());
    EXPECT_EQ(out[3], 0.5f);
    ramp.setDestinationValue(0.0f); // back down from 0.5 over a full 8 samples
    std::vector<float> back(8);
    ramp.process(back.data(), back.size());
    // From 0.5 to 0 in 8 steps of 0.0625: the first output is 0.4375 and the last lands exactly on
    // 0.
    EXPECT_EQ(back[0], 0.4375f);
    EXPECT_EQ(back[7], 0.0f);
}

TEST(RampGenerator, LengthIsTruncatedFromTheSinglePrecisionDuration)
{
    struct Case { std::int64_t ms; int rate; std::uint64_t length; };
    // 3 ms at 44.1 kHz is 132.3 samples, which truncates to 132. A negative duration gives 0.
    const Case cases[] = {
        {1, 48000, 48}, {200, 48000, 9600}, {3, 44100, 132}, {-5, 48000, 0},
        {10, 48000, 479}, // 0.01f is just below 0.01
    };
    for (const auto& c : cases)
        EXPECT_EQ(RampGenerator::rampLength(c.ms, c.rate), c.length) << c.ms << " ms at " << c.rate;
}

TEST(DelayProcessor, DelaysAnImpulseAndPassesAtZero)
{
    struct Case { std::size_t maximum, delay, expectedIndex; };
    // The impulse crosses two process calls (5 then 7 samples), so the delay line must keep its
    // contents. A delay equal to the maximum, as in {3, 3}, is still reachable.
    const Case cases[] = {{8, 3, 3}, {8, 0, 0}, {3, 3, 3}, {4, 9, 4} /* clamped to the maximum */};
    for (const auto& c : cases) {
        auto* delay = px_delay_processor_create(c.maximum, c.delay);
        std::vector<float> x(12, 0.0f);
        x[0] = 1.0f;
        px_delay_processor_process(delay, x.data(), 5);
        px_delay_processor_process(delay, x.data() + 5, 7);
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(x[i], i == c.expectedIndex ? 1.0f : 0.0f) << c.delay << " @" << i;
        px_delay_processor_destroy(delay);
    }
}

TEST(DelayProcessor, DelayChangeJumpsOnTheNextSample)
{
    DelayProcessor delay(10, 2);
    std::vector<float> x(10);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float(i + 1);
    delay.process(x.data(), 5);
    delay.setDelaySamples(4);
    delay.process(x.data() + 5, 5);
    // Delay 2 gives 0, 0, 1, 2, 3. After the switch to 4, index 5 outputs input index 1 (value 2)
    // at once, with no crossfade.
    const std::vector<float> expected{0, 0, 1, 2, 3, 2, 3, 4, 5, 6};
    EXPECT_EQ(x, expected);
}

TEST(VarDelayProcessor, TruncatesAndClampsPerSampleDelays)
{
    // Maximum 4. The expected output below shows delay 4 at index 5 reading input index 1, and
    // delay 1 at index 7 reading input index 6.
    auto* delay = px_vardelay_processor_create(4);
    std::vector<float> x{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<float> delays{2.9f, 2.9f, 2.9f, -1.0f, 0.5f, 100.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
    px_vardelay_processor_process(delay, x.data(), delays.data(), x.size());
    // delay 2 for the first three samples, then 0, 0, 4 (clamped), 0 (NaN) and 1.
    const std::vector<float> expected{0, 0, 1, 4, 5, 2, 7, 7};
    EXPECT_EQ(x, expected);
    px_vardelay_processor_destroy(delay);
}

// Blocks over which the delay holds take a faster path (in pieces when the block is longer than the
// ring allows); whatever the block size, wrap position and delay, every output sample is the
// input delayed by that sample's delay.
TEST(VarDelayProcessor, HeldDelaysGiveTheDelayedInputForEveryBlockSize)
{
    const std::size_t maximum = 7;
    for (std::size_t block : {1u, 3u, 5u, 8u, 13u}) {
        VarDelayProcessor delay(maximum);
        std::vector<float> input, output;
        std::vector<std::size_t> delays;
        for (std::size_t b = 0; b < 40; ++b) {
            // As b advances, d cycles through values from 0 to the maximum. The + block offset
            // gives each block size a different sequence of delays and wrap positions.
            const std::size_t d = (b * 5 + block) % (maximum + 1);
            std::vector<float> x(block);
            for (auto& v : x)
                v = float(input.size() + 1 + (&v - x.data()));
            input.insert(input.end(), x.begin(), x.end());
            // The added 0.5 checks that a held fractional delay is truncated to d.
            const std::vector<float> held(block, float(d) + 0.5f);
            delay.process(x.data(), held.data(), block);
            output.insert(output.end(), x.begin(), x.end());
            delays.insert(delays.end(), block, d);
        }
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ(output[i], i >= delays[i] ? input[i - delays[i]] : 0.0f) << "block " << block << " @" << i;
    }
}

TEST(GateGain, SwitchesBetweenExactlyZeroAndOneWithZeroTimes)
{
    const GateGainParameterBundle parameters{-6.0f, 0, 0, 0, -2.0f, 0, 0};
    auto* gate = px_gate_gain_create(&parameters);
    std::vector<float> x{0.0f, 1.0f, 0.9f, 0.1f, 0.0f, -0.8f, 0.49f, 0.51f};
    px_gate_gain_process(gate, x.data(), x.size());
    // -6 dB is a gain of about 0.501, so 0.49 stays closed and 0.51 opens. The level is taken as a
    // magnitude, so -0.8 also opens.
    const std::vector<float> expected{0, 1, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(x, expected);
    px_gate_gain_destroy(gate);
    // A null parameter pointer yields a null handle rather than a gate.
    EXPECT_EQ(px_gate_gain_create(nullptr), nullptr);
}

TEST(GateGain, OpensThroughReleaseAndClosesAfterHoldThroughAttack)
{
    const GateGainParameterBundle parameters{-20.0f, 2, 3, 2, -2.0f, 0, 0};
    Factory factory;
    auto gate = factory.createGateGain(parameters);
    std::vector<float> x(12, 0.0f);
    // Four full-scale samples followed by silence make the gate open and then close within one
    // 12-sample block.
    std::fill(x.begin(), x.begin() + 4, 1.0f);
    talm::ChannelView<float> view(x.data(), x.size());
    gate->process(view);

    // Opening: two release-envelope steps, then exactly 1.
    EXPECT_GT(x[0], 0.0f);
    EXPECT_LT(x[0], x[1]);
    EXPECT_LT(x[1], 1.0f);
    EXPECT_EQ(x[2], 1.0f);
    EXPECT_EQ(x[3], 1.0f);
    // Closing: held for two samples, three attack-envelope steps, then exactly 0.
    EXPECT_EQ(x[4], 1.0f);
    EXPECT_EQ(x[5], 1.0f);
    EXPECT_LT(x[6], 1.0f);
    EXPECT_LT(x[7], x[6]);
    EXPECT_LT(x[8], x[7]);
    EXPECT_GT(x[8], 0.0f);
    EXPECT_EQ(x[9], 0.0f);
    EXPECT_EQ(x[11], 0.0f);
}

TEST(GateGain, ThresholdSetterRetunesTheGate)
{
    dynamics::GateGain gate({0.0f, 0, 0, 0, -2.0f, 0, 0});
    float x = 0.5f;
    gate.process(&x, 1);
    // With a 0 dB threshold, 0.5 is below the level and closes the gate. After setThreshold(-12),
    // about 0.251, the same input opens it on the next call.
    EXPECT_EQ(x, 0.0f);
    gate.setThreshold(-12.0f);
    x = 0.5f;
    gate.process(&x, 1);
    EXPECT_EQ(x, 1.0f);
}

TEST(GainEnvelope, SteepnessMinusTwoCoversAbout86PercentInItsTime)
{
    struct Case { float steepness; double expected; };
    // Release time 100 run for 100 steps covers 1 - e^steepness of the way to the target. In this
    // test a steepness of 5 gives the same result as -2.
    const Case cases[] = {{-2.0f, 1.0 - std::exp(-2.0)}, {5.0f, 1.0 - std::exp(-2.0)}, {-4.0f, 1.0 - std::exp(-4.0)}};
    for (const auto& c : cases) {
        dynamics::GainEnvelope envelope(10, 100, c.steepness);
        float v = 0.0f;
        for (int i = 0; i < 100; ++i)
            v = envelope.calculateReleaseEnvelope(1.0f);
        EXPECT_NEAR(v, c.expected, 1e-4) << c.steepness;
    }
    dynamics::GainEnvelope frozen(0, 0, -2.0f); // a time of 0 gives coefficient 1
    // The attack envelope therefore stays at its start value of 0.
    EXPECT_EQ(frozen.calculateAttackEnvelope(1.0f), 0.0f);
}

TEST(EnvelopeFollower, AttacksAndReleasesWithTheirTimeConstants)
{
    // Attack 0 takes a rise instantly (to 0.8 from -0.8). Release 10 multiplies the gap to the new
    // level by exp(-1/10) per sample.
    dynamics::EnvelopeFollower follower(0, 10);
    EXPECT_EQ(follower.process(-0.8f), 0.8f);
    EXPECT_NEAR(follower.process(0.0f), 0.8f * std::exp(-0.1f), 1e-6f);
    follower.setAttackTime(5);
    const float before = follower.process(0.0f);
    // After setAttackTime(5), a rise closes the gap by the factor exp(-1/5) per sample.
    EXPECT_NEAR(follower.process(1.0f), 1.0f + (before - 1.0f) * std::exp(-0.2f), 1e-6f);
}

TEST(PxHelpers, ConversionsAndPowersOfTwo)
{
    EXPECT_EQ(px_gain_to_decibel(0.0f), -150.0f);
    EXPECT_EQ(px_gain_to_decibel(-0.5f), -150.0f);
    EXPECT_NEAR(px_gain_to_decibel(0.5f), -6.0206f, 1e-4f);
    EXPECT_NEAR(px_decibel_to_gain(-6.0206f), 0.5f, 1e-5f);

    struct MsCase { double rate; float ms; std::size_t samples; };
    // 103 ms at 44.1 kHz is 4542.3 samples, which truncates to 4542. 0.01 ms at 48 kHz is 0.48
    // samples, which truncates to 0.
    const MsCase msCases[] = {{44100, 103, 4542}, {48000, 103, 4944}, {96000, 103, 9888}, {192000, 103, 19776},
                              {48000, 3000, 144000}, {48000, 0.01f, 0}, {48000, -5, 0}};
    for (const auto& c : msCases)
        EXPECT_EQ(px_ms_to_samples(c.rate, c.ms), c.samples) << c.rate << " " << c.ms;
    // 47 samples at 48 kHz is under 1 ms, so the whole-millisecond result is 0.
    EXPECT_EQ(px_samples_to_ms(47, 48000), 0u);
    EXPECT_EQ(px_samples_to_ms(96000, 48000), 2000u);
    EXPECT_EQ(px_samples_to_ms(10, 0), 0u);

    // Strictly greater, so an exact power of two still moves up, from 1024 to 2048.
    EXPECT_EQ(px_next_power_of_two(1024), 2048);
    EXPECT_EQ(px_next_power_of_two(512), 1024);
    EXPECT_EQ(px_next_power_of_two(0), 1);
    EXPECT_FALSE(px_is_power_of_two(1));
    EXPECT_TRUE(px_is_power_of_two(2));
    // -4 is rejected even though its magnitude is a power of two.
    EXPECT_FALSE(px_is_power_of_two(-4));
}

TEST(PxHelpers, MergeAndMultiplyBuffers)
{
    std::vector<float> a{1, 2, 3}, b{4, 5, 6};
    // b += a * 2 gives {4+2, 5+4, 6+6}.
    px_merge_buffer(a.data(), b.data(), 3, 2.0f);
    EXPECT_EQ(b, (std::vector<float>{6, 9, 12}));
    // Element-wise product written over a: {1*6, 2*9, 3*12}.
    px_multiply_buffer(a.data(), b.data(), a.data(), 3); // out aliases a
    EXPECT_EQ(a, (std::vector<float>{6, 18, 36}));
}
