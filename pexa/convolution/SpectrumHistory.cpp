/*
 * Builds a history of zeroed spectrum slots; a coupled count below one becomes one, so every
 * claim() returns true.
 */
#include "pexa/convolution/SpectrumHistory.h"

#include <algorithm>

namespace quolt::pexa::convolution {

SpectrumHistory::SpectrumHistory(std::size_t slots, std::size_t chunks, std::size_t chunkBins, int coupledCount)
    : spectra_(slots, chunks, chunkBins), coupledCount_(std::max(1, coupledCount))
{}

} // namespace quolt::pexa::convolution
