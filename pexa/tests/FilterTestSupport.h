#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include "pexa/filter/Biquad.h"

namespace pexa_test {

inline constexpr double kPi = 3.14159265358979323846;

// Frequency response of the coefficient set at normalised frequency f.
inline std::complex<double> response(const quolt::pexa::BiquadCoefficientBundle& c, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f);
    const std::complex<double> z2 = z1 * z1;
    return (double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2) / (1.0 + double(c.a1) * z1 + double(c.a2) * z2);
}

inline double magnitudeDb(const quolt::pexa::BiquadCoefficientBundle& c, double f)
{
    return 20.0 * std::log10(std::abs(response(c, f)));
}

// Spectrum of a measured impulse response at normalised frequency f.
inline std::complex<double> spectrumAt(const std::vector<float>& impulseResponse, double f)
{
    std::complex<double> sum;
    for (std::size_t n = 0; n < impulseResponse.size(); ++n)
        sum += double(impulseResponse[n]) * std::polar(1.0, -2.0 * kPi * f * double(n));
    return sum;
}

// sin(w * n) for n = 0 .. length - 1.
inline std::vector<float> sine(std::size_t length, float w)
{
    std::vector<float> x(length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = std::sin(w * float(i));
    return x;
}

inline std::vector<float> impulse(std::size_t length)
{
    std::vector<float> x(length, 0.0f);
    x[0] = 1.0f;
    return x;
}

} // namespace pexa_test
