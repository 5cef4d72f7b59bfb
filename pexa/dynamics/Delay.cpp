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

namespace {

// The integer delay of one value: truncated, NaN and negative read as 0, at most maximum.
std::size_t wholeDelay(float delaySamples, float maximum)
{
    const float requested = std::trunc(delaySamples);
    return requested > 0.0f ? static_cast<std::size_t>(std::min(requested, maximum)) : 0;
}

} // namespace

void VarDelayProcessor::process(float* samples, const float* delaySamples, std::size_t count)
{
    const std::size_t n = ring_.size();
    const float maximum = static_cast<float>(n - 1);
    if (count == 0)
        return;
    // A delay that holds over the block (a ramp at rest) moves the block through the ring in
    // pieces of at most n - delay samples: no sample a piece reads is overwritten before it is read.
    if (std::all_of(delaySamples + 1, delaySamples + count, [&](float d) { return d == delaySamples[0]; })) {
        const std::size_t delay = wholeDelay(delaySamples[0], maximum);
        for (std::size_t done = 0; done < count;) {
            const std::size_t piece = std::min(count - done, n - delay);
            processConstant(samples + done, delay, piece);
            done += piece;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        ring_[write_] = samples[i];
        const std::size_t d = wholeDelay(delaySamples[i], maximum);
        const std::size_t read = write_ >= d ? write_ - d : write_ + n - d;
        samples[i] = ring_[read];
        write_ = write_ + 1 == n ? 0 : write_ + 1;
    }
}

void VarDelayProcessor::processConstant(float* samples, std::size_t delay, std::size_t count)
{
    const std::size_t n = ring_.size();
    const std::size_t start = write_;
    const std::size_t head = std::min(count, n - start);
    std::copy_n(samples, head, ring_.begin() + static_cast<std::ptrdiff_t>(start));
    std::copy_n(samples + head, count - head, ring_.begin());
    const std::size_t read = start >= delay ? start - delay : start + n - delay;
    const std::size_t readHead = std::min(count, n - read);
    std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(read), readHead, samples);
    std::copy_n(ring_.begin(), count - readHead, samples + readHead);
    write_ = (start + count) % n;
}

} // namespace quolt::pexa
