#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "pexa/loudness/Loudness.h"

using namespace quolt::pexa;

namespace {

std::vector<float> sine(double frequencyHz, double amplitude, double seconds, double sampleRate)
{
    std::vector<float> out(static_cast<size_t>(seconds * sampleRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequencyHz * i / sampleRate));
    return out;
}

TEST(KWeighting, MatchesTheStandardFilterAt48kHz)
{
    // Impulse response of the cascade: its first samples follow from the published coefficients
    // (shelf b0 1.53512485958697, b1 -2.69169618940638, a1 -1.69065929318241; high-pass b1 -2,
    // a1 -1.99004745483398).
    KWeightingFilter filter(48000.0);
    const double h0 = filter.process(1.0);
    const double h1 = filter.process(0.0);
    EXPECT_NEAR(h0, 1.53512485958697, 1e-9);
    const double shelf1 = -2.69169618940638 + 1.69065929318241 * 1.53512485958697;
    EXPECT_NEAR(h1, shelf1 - 2.0 * 1.53512485958697 + 1.99004745483398 * 1.53512485958697, 1e-8);
}

TEST(IntegratedLoudness, FullScaleSineAt1kHzReadsMinus3LufsPerChannelAtEveryRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const auto tone = sine(1000.0, 1.0, 3.0, rate);
        EXPECT_NEAR(integratedLoudness({tone}, rate), -3.01, 0.02) << rate;
        EXPECT_NEAR(integratedLoudness({tone, tone}, rate), 0.0, 0.02) << rate;
        // Above the shelf the weighting gains 4 dB, against 0.7 dB at 1 kHz; at 30 Hz the high-pass cuts.
        EXPECT_NEAR(integratedLoudness({sine(10000.0, 1.0, 3.0, rate)}, rate), -3.01 - 0.69 + 4.0, 0.1) << rate;
        EXPECT_LT(integratedLoudness({sine(30.0, 1.0, 3.0, rate)}, rate), -3.01 - 3.0) << rate;
    }
}

TEST(IntegratedLoudness, GatesIgnoreSilenceAndPassagesFarBelowTheProgramme)
{
    const double rate = 48000.0;
    const auto loud = sine(1000.0, 0.1, 4.0, rate);
    const double alone = integratedLoudness({loud}, rate);
    EXPECT_NEAR(alone, -23.01, 0.02);
    auto withSilence = loud;
    withSilence.resize(loud.size() * 2, 0.0f);
    // Only the three blocks across the edge, partly loud, lower the mean.
    EXPECT_NEAR(integratedLoudness({withSilence}, rate), alone, 0.25);
    auto withQuiet = loud;
    const auto quiet = sine(1000.0, 0.001, 4.0, rate);  // 40 dB down: below the relative gate
    withQuiet.insert(withQuiet.end(), quiet.begin(), quiet.end());
    EXPECT_NEAR(integratedLoudness({withQuiet}, rate), alone, 0.25);
    EXPECT_EQ(integratedLoudness({std::vector<float>(96000, 0.0f)}, rate), silenceLufs);
    EXPECT_EQ(integratedLoudness({std::vector<float>(1000, 0.5f)}, rate), silenceLufs);
}

} // namespace
