#pragma once
// Spectra of several items (IR partitions, delay-line slots) cut into chunks of q bins and stored
// chunk by chunk: chunk c of item i holds q real parts, then q imaginary parts, at (c * items + i)
// * 2q. A multiply-accumulate over one chunk of every item then streams one contiguous run of
// memory instead of four short runs per item. Construction allocates; the rest does not.

#include <cstddef>

#include "pexa/fft/ComplexBuffer.h"

namespace quolt::pexa::convolution {

// A read view of chunked spectra (owned elsewhere).
struct ChunkedView {
    const float* data = nullptr;
    std::size_t items = 0;
    std::size_t chunkBins = 0;

    fft::SplitComplex at(std::size_t chunk, std::size_t item) const
    {
        float* re = const_cast<float*>(data) + (chunk * items + item) * 2 * chunkBins;
        return {re, re + chunkBins};
    }
};

class ChunkedSpectra {
public:
    ChunkedSpectra() = default;
    // All zero.
    ChunkedSpectra(std::size_t items, std::size_t chunks, std::size_t chunkBins);
    ~ChunkedSpectra();
    ChunkedSpectra(const ChunkedSpectra&) = delete;
    ChunkedSpectra& operator=(const ChunkedSpectra&) = delete;
    ChunkedSpectra(ChunkedSpectra&& other) noexcept;
    ChunkedSpectra& operator=(ChunkedSpectra&& other) noexcept;

    std::size_t items() const { return items_; }
    std::size_t chunks() const { return chunks_; }
    std::size_t chunkBins() const { return chunkBins_; }
    fft::SplitComplex at(std::size_t chunk, std::size_t item) const { return view().at(chunk, item); }
    ChunkedView view() const { return {data_, items_, chunkBins_}; }

    // Copies chunks first .. first + count - 1 of a whole spectrum (bins c * q .. c * q + q - 1
    // for chunk c) into item.
    void store(std::size_t item, const fft::ComplexBuffer& spectrum, std::size_t first, std::size_t count);

private:
    float* data_ = nullptr;
    std::size_t items_ = 0;
    std::size_t chunks_ = 0;
    std::size_t chunkBins_ = 0;
};

} // namespace quolt::pexa::convolution
