#pragma once

// Offline spectral helpers over double-precision FFTW: real transforms of any size, minimum
// phase from a magnitude response, fractional delays and smooth band weights. Thread-safe: plans
// are made once per size under a lock and executed on per-call buffers.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace quolt::veskadata
{

using Complex = std::complex<double>;

// Smallest power of two >= n (1 for n = 0).
size_t nextPowerOfTwo(size_t n);

// Spectrum (n / 2 + 1 bins) of x zero-padded or truncated to n samples. No scaling.
std::vector<Complex> forwardFft(std::span<const double> x, size_t n);

// Real signal of n samples from n / 2 + 1 bins, scaled by 1 / n so that it inverts forwardFft.
std::vector<double> inverseFft(std::span<const Complex> spectrum, size_t n);

// Minimum-phase spectrum (n / 2 + 1 bins) with the given magnitude (n / 2 + 1 bins), by the
// folded real cepstrum. Magnitudes are floored at -200 dB so silence stays finite.
std::vector<Complex> minimumPhaseSpectrum(std::span<const double> magnitude, size_t n);

// Multiplies the spectrum of an n-point transform by a delay of delaySamples (any real value).
// The Nyquist bin of an even transform is cleared: callers band-limit below it anyway.
void applyDelay(std::span<Complex> spectrum, size_t n, double delaySamples);

// Fades the last fadeLength samples of x to zero with a half Hann window.
void fadeOutTail(std::span<double> x, size_t fadeLength);

// First sample (fractional, by linear interpolation) where |x| reaches thresholdRatio of its
// peak. 0 for silence.
double onsetSample(std::span<const double> x, double thresholdRatio);

// Response at frequencyHz of an analog Butterworth high-pass of the given order (0: none, 1.0).
Complex butterworthHighPass(double frequencyHz, double cornerHz, int order);

// First-order high-pass (bilinear transform of s / (s + w)) over x in place, from a cleared state.
void firstOrderHighPass(std::span<double> x, double cornerHz, double sampleRate);

// Band split for offline filtering: weights[b][k] for bins k of an n-point transform at
// sampleRate, one band per centre frequency (octave bands), smooth raised-cosine crossovers on
// a log-frequency axis halfway between neighbouring centres; the first band extends to 0 Hz and
// the last to Nyquist. The weights of all bands sum to exactly 1 at every bin.
std::vector<std::vector<double>> bandWeights(std::span<const double> centresHz, size_t n,
                                             double sampleRate);

}  // namespace quolt::veskadata
