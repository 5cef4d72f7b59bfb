#pragma once

// Sample-rate conversion of short impulse responses with libsoxr (very high quality, linear
// phase). The output is time-aligned with the input: an onset at t seconds stays at t seconds.

#include <cstddef>
#include <span>
#include <vector>

namespace quolt::veskadata
{

// Returns outputLength samples of x converted from inputRate to outputRate (a copy when the rates
// are equal). Throws std::runtime_error when libsoxr fails.
std::vector<double> resample(std::span<const double> x, double inputRate, double outputRate,
                             size_t outputLength);

}  // namespace quolt::veskadata
