/*
 * Measures gated integrated loudness of multichannel audio. KWeightingFilter turns the two analog
 * stage prototypes into coefficients for the given sample rate. integratedLoudness runs a fresh
 * filter over each channel, sums the squared output into 100 ms steps, groups four steps into
 * overlapping blocks, and averages the blocks that pass an absolute gate and then a relative gate.
 */
#include "pexa/loudness/Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quolt::pexa {
namespace {

// Analog prototypes of the two stages; the bilinear transform with these corner frequencies gives
// the standard 48 kHz coefficients and the same response at other rates.
constexpr double shelfHz = 1681.974450955533;
constexpr double shelfGainDb = 3.999843853973347;
constexpr double shelfQ = 0.7071752369554196;
constexpr double highPassHz = 38.13547087602444;
constexpr double highPassQ = 0.5003270373238773;

constexpr double blockSeconds = 0.4;
constexpr double stepSeconds = 0.1;
constexpr double absoluteGateLufs = -70.0;
constexpr double relativeGateLu = -10.0;

// Mean square to LUFS, for example 0.01 gives -0.691 + 10 * -2 = -20.691; callers keep the
// argument above zero so log10 stays finite.
double lufs(double meanSquare)
{
    return -0.691 + 10.0 * std::log10(meanSquare);
}

} // namespace

KWeightingFilter::KWeightingFilter(double sampleRate)
{
    {
        // k = tan(pi f / fs) prewarps the bilinear transform so the corner lands at the analog
        // frequency at every rate, and dividing by a0 makes the leading denominator term 1.
        const double k = std::tan(std::numbers::pi * shelfHz / sampleRate);
        const double vh = std::pow(10.0, shelfGainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / shelfQ + k * k;
        stages_[0].b0 = (vh + vb * k / shelfQ + k * k) / a0;
        stages_[0].b1 = 2.0 * (k * k - vh) / a0;
        stages_[0].b2 = (vh - vb * k / shelfQ + k * k) / a0;
        stages_[0].a1 = 2.0 * (k * k - 1.0) / a0;
        stages_[0].a2 = (1.0 - k / shelfQ + k * k) / a0;
    }
    {
        const double k = std::tan(std::numbers::pi * highPassHz / sampleRate);
        const double a0 = 1.0 + k / highPassQ + k * k;
        // The numerator 1, -2, 1 sums to zero, so this stage blocks DC.
        stages_[1].b0 = 1.0;
        stages_[1].b1 = -2.0;
        stages_[1].b2 = 1.0;
        stages_[1].a1 = 2.0 * (k * k - 1.0) / a0;
        stages_[1].a2 = (1.0 - k / highPassQ + k * k) / a0;
    }
}

void KWeightingFilter::reset()
{
    for (auto& s : stages_)
        s.z1 = s.z2 = 0.0;
}

double integratedLoudness(const std::vector<std::span<const float>>& channels, double sampleRate)
{
    if (channels.empty() || !(sampleRate > 0.0))
        return silenceLufs;
    size_t length = channels.front().size();
    for (const auto& c : channels)
        length = std::min(length, c.size());
    // At 48 kHz, step is 4800 samples and stepsPerBlock is 4, so each channel needs at least 19200
    // samples.
    const auto step = static_cast<size_t>(std::lround(stepSeconds * sampleRate));
    const size_t stepsPerBlock = static_cast<size_t>(std::lround(blockSeconds / stepSeconds));
    if (step == 0 || length < step * stepsPerBlock)
        return silenceLufs;

    // Weighted energy per 100 ms step, summed over the channels; blocks are four steps.
    const size_t steps = length / step;
    std::vector<double> stepEnergy(steps, 0.0);
    for (const auto& c : channels) {
        // A new filter per channel starts from zero state, so one channel's tail never leaks into
        // the next.
        KWeightingFilter filter(sampleRate);
        for (size_t i = 0; i < steps * step; ++i) {
            const double y = filter.process(c[i]);
            stepEnergy[i / step] += y * y;
        }
    }
    std::vector<double> blocks;
    // Blocks start one step apart, so steps - 3 blocks overlap by three quarters; energy is
    // divided by the block's sample count only, so channels add.
    for (size_t first = 0; first + stepsPerBlock <= steps; ++first) {
        double energy = 0.0;
        for (size_t s = first; s < first + stepsPerBlock; ++s)
            energy += stepEnergy[s];
        blocks.push_back(energy / static_cast<double>(step * stepsPerBlock));
    }
    auto gatedMean = [&](double gateLufs) {
        double sum = 0.0;
        size_t count = 0;
        for (double b : blocks)
            if (b > 0.0 && lufs(b) > gateLufs) {
                sum += b;
                ++count;
            }
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    const double aboveAbsolute = gatedMean(absoluteGateLufs);
    if (!(aboveAbsolute > 0.0))
        return silenceLufs;
    // If the blocks above -70 LUFS average -20.691 LUFS, only blocks above -30.691 LUFS count
    // here.
    const double loudness = gatedMean(lufs(aboveAbsolute) + relativeGateLu);
    return loudness > 0.0 ? lufs(loudness) : silenceLufs;
}

} // namespace quolt::pexa
