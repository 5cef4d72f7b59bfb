/*
 * Meter detectors: a peak hold that re-captures when a larger value arrives or the hold runs out,
 * and an RMS that updates once per completed window.
 */
#include "pexa/dynamics/Detectors.h"

#include <cmath>

namespace quolt::pexa {

void PeakDetector::process(const float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(samples[i]);
        ++sinceCapture_;
        // Example with holdLength 3: a capture sets sinceCapture_ to 1, and the third sample after
        // it re-captures whatever magnitude it has. Lengths 0 and 1 re-capture every sample.
        if (sinceCapture_ >= holdLength_ || magnitude > peak_) {
            peak_ = magnitude;
            sinceCapture_ = 1;
        }
    }
}

void RmsDetector::process(const float* samples, std::size_t count)
{
    // A zero window would never complete; treat it as a window of one sample.
    const std::size_t window = windowLength_ == 0 ? 1 : windowLength_;
    for (std::size_t i = 0; i < count; ++i) {
        sumOfSquares_ += samples[i] * samples[i];
        if (++inWindow_ >= window) {
            rms_ = std::sqrt(sumOfSquares_ / static_cast<float>(window));
            sumOfSquares_ = 0.0f;
            inWindow_ = 0;
        }
    }
}

} // namespace quolt::pexa
