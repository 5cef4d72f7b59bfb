/*
 * Owns one aligned block of 2 * items * chunks * chunkBins floats for the chunked layout and
 * copies whole spectra into it chunk by chunk. Moves swap every member, so the moved-from object
 * takes over the target's old buffer and frees it in its own destructor.
 */
#include "pexa/convolution/ChunkedSpectra.h"

#include <cstring>
#include <utility>

#include "pexa/fft/AlignedMemory.h"

namespace quolt::pexa::convolution {

// Example: 2 items, 4 chunks, 16 bins per chunk take 2 * 2 * 4 * 16 = 256 floats.
ChunkedSpectra::ChunkedSpectra(std::size_t items, std::size_t chunks, std::size_t chunkBins)
    : data_(fft::allocateAlignedFloats(2 * items * chunks * chunkBins)), items_(items), chunks_(chunks),
      chunkBins_(chunkBins)
{}

ChunkedSpectra::~ChunkedSpectra()
{
    fft::freeAlignedFloats(data_);
}

// The members start from their defaults (null, zero), so after the swap the source is left empty.
ChunkedSpectra::ChunkedSpectra(ChunkedSpectra&& other) noexcept
{
    *this = std::move(other);
}

ChunkedSpectra& ChunkedSpectra::operator=(ChunkedSpectra&& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(items_, other.items_);
    std::swap(chunks_, other.chunks_);
    std::swap(chunkBins_, other.chunkBins_);
    return *this;
}

void ChunkedSpectra::store(std::size_t item, const fft::ComplexBuffer& spectrum, std::size_t first,
                           std::size_t count)
{
    // Example with q = 4: chunk 2 takes bins 8 .. 11 of the spectrum. For item 1 of 3 items it
    // lands at (2 * 3 + 1) * 8 = float 56.
    for (std::size_t c = first; c < first + count; ++c) {
        const fft::SplitComplex to = at(c, item);
        std::memcpy(to.realp, spectrum.real() + c * chunkBins_, chunkBins_ * sizeof(float));
        std::memcpy(to.imagp, spectrum.imag() + c * chunkBins_, chunkBins_ * sizeof(float));
    }
}

} // namespace quolt::pexa::convolution
