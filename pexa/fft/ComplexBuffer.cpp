/*
 * Owning buffers hold the real and imaginary parts in one aligned block and free it through the
 * real pointer; views and the array's spectra never free. Moves swap every field, so the source
 * ends up releasing whatever the destination held.
 */
#include "pexa/fft/ComplexBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "pexa/fft/AlignedMemory.h"

namespace quolt::pexa::fft {

ComplexBuffer::ComplexBuffer(std::size_t n) : size_(n), owns_(true)
{
    // Past SIZE_MAX / 4, 2n would wrap; passing SIZE_MAX makes the allocator throw instead.
    float* block = allocateAlignedFloats(n > SIZE_MAX / 4 ? SIZE_MAX : 2 * n);
    data_ = {block, block + n};
}

ComplexBuffer::ComplexBuffer(SplitComplex data, std::size_t n) : size_(n), data_(data), owns_(false) {}

ComplexBuffer::~ComplexBuffer()
{
    if (owns_)
        freeAlignedFloats(data_.realp);
}

// Starts from the default members (empty, not owning), so after the swap the source is empty.
ComplexBuffer::ComplexBuffer(ComplexBuffer&& other) noexcept
{
    swap(other);
}

ComplexBuffer& ComplexBuffer::operator=(ComplexBuffer&& other) noexcept
{
    swap(other);
    return *this;
}

void ComplexBuffer::swap(ComplexBuffer& other) noexcept
{
    std::swap(size_, other.size_);
    std::swap(data_, other.data_);
    std::swap(owns_, other.owns_);
}

void ComplexBuffer::clear()
{
    clear(size_, 0);
}

void ComplexBuffer::clear(std::size_t count, std::size_t offset)
{
    // offset + count must lie within size(); nothing is checked.
    std::memset(data_.realp + offset, 0, count * sizeof(float));
    std::memset(data_.imagp + offset, 0, count * sizeof(float));
}

void ComplexBuffer::copy(const ComplexBuffer& source, std::size_t count, std::size_t sourceOffset,
                         std::size_t destinationOffset)
{
    std::memcpy(data_.realp + destinationOffset, source.data_.realp + sourceOffset, count * sizeof(float));
    std::memcpy(data_.imagp + destinationOffset, source.data_.imagp + sourceOffset, count * sizeof(float));
}

// When count * size exceeds SIZE_MAX / 4, SIZE_MAX is requested so the allocator throws rather
// than the size wrapping.
ComplexBufferArray::ComplexBufferArray(std::size_t count, std::size_t size)
    : block_(allocateAlignedFloats(size != 0 && count > SIZE_MAX / 4 / size ? SIZE_MAX : 2 * count * size)),
      binCount_(size)
{
    spectra_.reserve(count);
    // With count 3 and size 4, spectrum 1 gets its real part at element 4 and its imaginary part
    // at element 16.
    for (std::size_t i = 0; i < count; ++i)
        spectra_.emplace_back(SplitComplex{block_ + i * size, block_ + (count + i) * size}, size);
}

// The spectra are only views, so this single free releases all of them.
ComplexBufferArray::~ComplexBufferArray()
{
    freeAlignedFloats(block_);
}

ComplexBufferArray::ComplexBufferArray(ComplexBufferArray&& other) noexcept
{
    swap(other);
}

ComplexBufferArray& ComplexBufferArray::operator=(ComplexBufferArray&& other) noexcept
{
    swap(other);
    return *this;
}

void ComplexBufferArray::swap(ComplexBufferArray& other) noexcept
{
    std::swap(block_, other.block_);
    std::swap(binCount_, other.binCount_);
    spectra_.swap(other.spectra_);
}

} // namespace quolt::pexa::fft
