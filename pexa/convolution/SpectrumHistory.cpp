#include "pexa/convolution/SpectrumHistory.h"

#include <algorithm>

namespace quolt::pexa::convolution {

SpectrumHistory::SpectrumHistory(std::size_t slots, std::size_t bins, int coupledCount)
    : slots_(slots, bins), coupledCount_(std::max(1, coupledCount))
{}

} // namespace quolt::pexa::convolution
