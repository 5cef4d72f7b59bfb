#include "tools/veska-data/src/Resample.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace quolt::veskadata
{

std::vector<double> resample(std::span<const double> x, double inputRate, double outputRate,
                             size_t outputLength)
{
    std::vector<double> out(outputLength, 0.0);
    if (inputRate == outputRate)
    {
        std::copy_n(x.begin(), std::min(x.size(), outputLength), out.begin());
        return out;
    }
    // Convert the whole input plus the zeros that fill the requested output length, so the
    // filter's tail past the input's end is kept rather than cut.
    const size_t needed = static_cast<size_t>(std::ceil(static_cast<double>(outputLength) * inputRate / outputRate)) + 1;
    std::vector<double> padded(std::max(needed, x.size()), 0.0);
    std::copy(x.begin(), x.end(), padded.begin());
    std::vector<double> converted(static_cast<size_t>(std::ceil(static_cast<double>(padded.size()) * outputRate / inputRate)) + 16, 0.0);
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    size_t done = 0;
    soxr_error_t error = soxr_oneshot(inputRate, outputRate, 1, padded.data(), padded.size(), nullptr,
                                      converted.data(), converted.size(), &done, &io, &quality, nullptr);
    if (error != nullptr)
        throw std::runtime_error(std::string("resampling failed: ") + error);
    std::copy_n(converted.begin(), std::min(done, outputLength), out.begin());
    return out;
}

}  // namespace quolt::veskadata
