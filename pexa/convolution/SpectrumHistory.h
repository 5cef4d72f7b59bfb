#pragma once
// The frequency-domain delay line of input spectra, slot by slot in chunks (see ChunkedSpectra).
// Convolvers of one coupled group (one input stream, processed in a fixed order every block)
// share a single history: the block's first caller writes the newest spectrum, the others read
// it, so the pair of a cross-fade keeps one delay line instead of two identical ones.
// Construction allocates; the rest is audio-thread safe.

#include <cstddef>

#include "pexa/convolution/ChunkedSpectra.h"

namespace quolt::pexa::convolution {

class SpectrumHistory {
public:
    // slots spectra of chunks * chunkBins bins, all zero; coupledCount callers a block (at least 1).
    SpectrumHistory(std::size_t slots, std::size_t chunks, std::size_t chunkBins, int coupledCount);

    // Counts one caller of the block; true for the block's first, which must then write.
    bool claim()
    {
        const bool first = callCounter_ == 0;
        callCounter_ = callCounter_ + 1 == coupledCount_ ? 0 : callCounter_ + 1;
        return first;
    }
    // Moves the newest slot on by one (the oldest spectrum is overwritten next).
    void advance() { newest_ = newest_ + 1 == slotCount() ? 0 : newest_ + 1; }

    int newest() const { return newest_; }
    int slotCount() const { return static_cast<int>(spectra_.items()); }
    bool hasShape(std::size_t slots, std::size_t chunks, std::size_t chunkBins) const
    {
        return spectra_.items() == slots && spectra_.chunks() == chunks && spectra_.chunkBins() == chunkBins;
    }
    fft::SplitComplex at(std::size_t chunk, int slot) const { return spectra_.at(chunk, static_cast<std::size_t>(slot)); }
    // Chunk chunk of the count newest spectra, newest first (the ones IR partitions 0 .. count - 1
    // meet), into terms. count <= slotCount().
    void newest(std::size_t chunk, int count, fft::SplitComplex* terms) const
    {
        for (int i = 0, slot = newest_; i < count; ++i, slot = slot == 0 ? slotCount() - 1 : slot - 1)
            terms[i] = at(chunk, slot);
    }
    ChunkedSpectra& spectra() { return spectra_; }

private:
    ChunkedSpectra spectra_;
    int coupledCount_;
    int callCounter_ = 0;
    int newest_ = 0;
};

} // namespace quolt::pexa::convolution
