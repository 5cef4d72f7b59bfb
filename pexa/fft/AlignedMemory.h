#pragma once

#include <cstddef>

namespace quolt::pexa::fft {

// Alignment of every spectrum and scratch block: a cache line, which also suits SSE/AVX loads.
inline constexpr std::size_t kAlignmentBytes = 64;

// Zeroed block of count floats aligned to kAlignmentBytes. Throws std::runtime_error
// "Unable to allocate with error <errno>" on failure. Release with freeAlignedFloats.
float* allocateAlignedFloats(std::size_t count);
void freeAlignedFloats(float* block) noexcept;

} // namespace quolt::pexa::fft
