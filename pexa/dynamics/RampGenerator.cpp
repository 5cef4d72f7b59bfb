/*
 * Turns a millisecond duration into a ramp length and writes a per-sample gain curve that steps
 * toward the target, then holds it.
 */
#include "pexa/dynamics/RampGenerator.h"

#include <algorithm>
#include <cmath>

namespace quolt::pexa {

std::uint64_t RampGenerator::rampLength(std::int64_t durationMs, int sampleRate)
{
    const double seconds = static_cast<double>(static_cast<float>(durationMs) / 1000.0f);
    const double length = seconds * static_cast<double>(sampleRate);
    // 250 ms at 48000 Hz gives 12000 samples; a negative or zero length gives 0, so a new target
    // is reached at once.
    return (std::isfinite(length) && length > 0.0) ? static_cast<std::uint64_t>(length) : 0;
}

RampGenerator::RampGenerator(std::int64_t durationMs, int sampleRate, float initialValue)
    : value_(initialValue, talm::units::Samples(rampLength(durationMs, sampleRate)))
{}

void RampGenerator::process(float* output, std::size_t count)
{
    std::size_t i = 0;
    for (; i < count && value_.isSmoothing(); ++i)
        output[i] = ++value_;
    std::fill(output + i, output + count, static_cast<float>(value_)); // at rest: the target
}

} // namespace quolt::pexa
