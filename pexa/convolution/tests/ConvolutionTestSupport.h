#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "pexa/convolution/Convolution.h"

namespace quolt::pexa::convolution::testing {

inline std::vector<float> noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = dist(rng);
    return x;
}

// Noise with an exponential decay, like a room response.
inline std::vector<float> decayingNoise(std::size_t n, unsigned seed)
{
    auto x = noise(n, seed);
    for (std::size_t i = 0; i < n; ++i)
        x[i] *= std::exp(-3.0f * static_cast<float>(i) / static_cast<float>(n));
    return x;
}

inline std::vector<float> impulseAt(std::size_t n, std::size_t at, float gain = 1.0f)
{
    std::vector<float> x(n, 0.0f);
    x[at] = gain;
    return x;
}

// Direct linear convolution in double precision, first x.size() samples.
inline std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t j = 0; j < h.size(); ++j) {
        const double hj = h[j];
        if (hj == 0.0)
            continue;
        for (std::size_t i = j; i < x.size(); ++i)
            y[i] += hj * x[i - j];
    }
    return y;
}

// Runs whole blocks of B samples through process(input, output); returns their output (a
// shorter rest of x is left out).
template <typename Processor>
std::vector<float> runBlocks(Processor& processor, const std::vector<float>& x, std::size_t blockSize)
{
    std::vector<float> y(x.size() / blockSize * blockSize, 0.0f);
    std::vector<float> in(blockSize), out(blockSize);
    for (std::size_t start = 0; start < y.size(); start += blockSize) {
        std::copy_n(x.begin() + start, blockSize, in.begin());
        processor.process(Channel(in.data(), blockSize), Channel(out.data(), blockSize));
        std::copy_n(out.begin(), blockSize, y.begin() + start);
    }
    return y;
}

// Largest deviation relative to the reference's peak, over the samples of y.
inline double relativeError(const std::vector<float>& y, const std::vector<double>& ref)
{
    double peak = 0.0, err = 0.0;
    for (std::size_t i = 0; i < std::min(y.size(), ref.size()); ++i) {
        peak = std::max(peak, std::abs(ref[i]));
        err = std::max(err, std::abs(double(y[i]) - ref[i]));
    }
    return peak > 0.0 ? err / peak : err;
}

} // namespace quolt::pexa::convolution::testing
