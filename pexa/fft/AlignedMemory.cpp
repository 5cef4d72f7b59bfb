/*
 * Hands out zeroed 64-byte-aligned float blocks from posix_memalign, released by std::free;
 * failures throw std::runtime_error.
 */
#include "pexa/fft/AlignedMemory.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quolt::pexa::fft {

float* allocateAlignedFloats(std::size_t count)
{
    void* block = nullptr;
    // This test also catches the SIZE_MAX that callers pass when their own size arithmetic
    // overflows.
    if (count > SIZE_MAX / sizeof(float) / 2)
        throw std::runtime_error("Unable to allocate with error " + std::to_string(ENOMEM));
    // A count of 0 still asks for one float, so a non-null block comes back.
    const std::size_t bytes = (count == 0 ? 1 : count) * sizeof(float);
    const int error = posix_memalign(&block, kAlignmentBytes, bytes);
    if (error != 0 || block == nullptr)
        throw std::runtime_error("Unable to allocate with error " + std::to_string(error));
    std::memset(block, 0, bytes);
    return static_cast<float*>(block);
}

void freeAlignedFloats(float* block) noexcept
{
    std::free(block);
}

} // namespace quolt::pexa::fft
