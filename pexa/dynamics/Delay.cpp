#include "pexa/dynamics/Delay.h"

#include <algorithm>
#include <cmath>

namespace quolt::pexa {

DelayProcessor::DelayProcessor(std::size_t maximumDelay, std::size_t delaySamples)
    : ring_(maximumDelay + 1, 0.0f), delay_(std::min(delaySamples, maximumDelay))
{}

void DelayProcessor::setDelaySamples(std::size_t delaySamples)
{
    delay_ = std::min(delaySamples, ring_.size() - 1);
}

void DelayProcessor::process(float* samples, std::size_t count)
{
    const std::size_t n = ring_.size();
    for (std::size_t i = 0; i < count; ++i) {
        ring_[write_] = samples[i];
        const std::size_t read = write_ >= delay_ ? write_ - delay_ : write_ + n - delay_;
        samples[i] = ring_[read];
        write_ = write_ + 1 == n ? 0 : write_ + 1;
    }
}

void VarDelayProcessor::process(float* samples, const float* delaySamples, std::size_t count)
{
    const std::size_t n = ring_.size();
    const float maximum = static_cast<float>(n - 1);
    for (std::size_t i = 0; i < count; ++i) {
        ring_[write_] = samples[i];
        const float requested = std::trunc(delaySamples[i]);
        // NaN and negative delays read as 0.
        const std::size_t d = requested > 0.0f ? static_cast<std::size_t>(std::min(requested, maximum)) : 0;
        const std::size_t read = write_ >= d ? write_ - d : write_ + n - d;
        samples[i] = ring_[read];
        write_ = write_ + 1 == n ? 0 : write_ + 1;
    }
}

} // namespace quolt::pexa
