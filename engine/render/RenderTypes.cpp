/*
 * Provides the zeroed, 32-byte aligned float buffers that render records use, together with the
 * matching free.
 */
#include "engine/render/RenderTypes.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace quolt::mirova::render {

float* allocateFloats(std::size_t count)
{
    // The size is rounded up to a multiple of 32, as aligned_alloc requires. For example, 10
    // floats are 40 bytes, which rounds to 64, and a count of 0 still allocates 32 bytes.
    const std::size_t bytes = ((count == 0 ? 1 : count) * sizeof(float) + 31) & ~std::size_t{31};
    void* p = std::aligned_alloc(32, bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    std::memset(p, 0, bytes);
    return static_cast<float*>(p);
}

void freeFloats(float* p) noexcept
{
    std::free(p);
}

}  // namespace quolt::mirova::render
