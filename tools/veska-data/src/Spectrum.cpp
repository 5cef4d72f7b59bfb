#include "tools/veska-data/src/Spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>

namespace quolt::veskadata
{
namespace
{

struct Plans
{
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;
};

// FFTW planning is not thread-safe; execution of a finished plan on other buffers is. Plans live
// until the process ends.
struct PlanCache
{
    std::mutex mutex;
    std::map<size_t, Plans> plans;

    ~PlanCache()
    {
        for (auto& [size, p] : plans)
        {
            fftw_destroy_plan(p.forward);
            fftw_destroy_plan(p.inverse);
        }
        fftw_cleanup();
    }
};

PlanCache planCache;

struct FftwFree
{
    void operator()(void* p) const { fftw_free(p); }
};

template <typename T>
std::unique_ptr<T[], FftwFree> fftwArray(size_t count)
{
    auto* p = static_cast<T*>(fftw_malloc(sizeof(T) * std::max<size_t>(count, 1)));
    if (p == nullptr)
        throw std::bad_alloc();
    return std::unique_ptr<T[], FftwFree>(p);
}

const Plans& plansFor(size_t n)
{
    if (n < 2)
        throw std::invalid_argument("FFT size below 2");
    std::lock_guard lock(planCache.mutex);
    auto found = planCache.plans.find(n);
    if (found != planCache.plans.end())
        return found->second;
    auto real = fftwArray<double>(n);
    auto bins = fftwArray<fftw_complex>(n / 2 + 1);
    Plans plans;
    plans.forward = fftw_plan_dft_r2c_1d(static_cast<int>(n), real.get(), bins.get(), FFTW_ESTIMATE);
    plans.inverse = fftw_plan_dft_c2r_1d(static_cast<int>(n), bins.get(), real.get(), FFTW_ESTIMATE);
    if (plans.forward == nullptr || plans.inverse == nullptr)
        throw std::runtime_error("FFT planning failed");
    return planCache.plans.emplace(n, plans).first->second;
}

}  // namespace

size_t nextPowerOfTwo(size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

std::vector<Complex> forwardFft(std::span<const double> x, size_t n)
{
    const Plans& plans = plansFor(n);
    auto real = fftwArray<double>(n);
    auto bins = fftwArray<fftw_complex>(n / 2 + 1);
    const size_t copied = std::min(n, x.size());
    std::copy_n(x.begin(), copied, real.get());
    std::fill(real.get() + copied, real.get() + n, 0.0);
    fftw_execute_dft_r2c(plans.forward, real.get(), bins.get());
    std::vector<Complex> out(n / 2 + 1);
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = Complex(bins[k][0], bins[k][1]);
    return out;
}

std::vector<double> inverseFft(std::span<const Complex> spectrum, size_t n)
{
    if (spectrum.size() != n / 2 + 1)
        throw std::invalid_argument("spectrum size does not match the FFT size");
    const Plans& plans = plansFor(n);
    auto real = fftwArray<double>(n);
    auto bins = fftwArray<fftw_complex>(n / 2 + 1);
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        bins[k][0] = spectrum[k].real();
        bins[k][1] = spectrum[k].imag();
    }
    fftw_execute_dft_c2r(plans.inverse, bins.get(), real.get());
    std::vector<double> out(real.get(), real.get() + n);
    const double scale = 1.0 / static_cast<double>(n);
    for (double& v : out)
        v *= scale;
    return out;
}

std::vector<Complex> minimumPhaseSpectrum(std::span<const double> magnitude, size_t n)
{
    const size_t bins = n / 2 + 1;
    if (magnitude.size() != bins)
        throw std::invalid_argument("magnitude size does not match the FFT size");
    std::vector<Complex> logMagnitude(bins);
    for (size_t k = 0; k < bins; ++k)
        logMagnitude[k] = std::log(std::max(std::abs(magnitude[k]), 1e-10));
    std::vector<double> cepstrum = inverseFft(logMagnitude, n);
    // Fold the even cepstrum onto positive quefrencies: the causal part gives minimum phase.
    for (size_t q = 1; q < (n + 1) / 2; ++q)
        cepstrum[q] *= 2.0;
    for (size_t q = n / 2 + 1; q < n; ++q)
        cepstrum[q] = 0.0;
    std::vector<Complex> folded = forwardFft(cepstrum, n);
    for (Complex& c : folded)
        c = std::exp(c);
    return folded;
}

void applyDelay(std::span<Complex> spectrum, size_t n, double delaySamples)
{
    const double step = -2.0 * std::numbers::pi * delaySamples / static_cast<double>(n);
    for (size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] *= std::polar(1.0, step * static_cast<double>(k));
    // The Nyquist bin of an even transform must stay real; a fractional delay there is ill-defined.
    if (n % 2 == 0 && !spectrum.empty() && spectrum.size() == n / 2 + 1)
        spectrum.back() = Complex(0.0, 0.0);
}

void fadeOutTail(std::span<double> x, size_t fadeLength)
{
    fadeLength = std::min(fadeLength, x.size());
    const size_t start = x.size() - fadeLength;
    for (size_t i = 0; i < fadeLength; ++i)
    {
        const double phase = std::numbers::pi * static_cast<double>(i + 1) / static_cast<double>(fadeLength + 1);
        x[start + i] *= 0.5 * (1.0 + std::cos(phase));
    }
}

double onsetSample(std::span<const double> x, double thresholdRatio)
{
    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    if (peak <= 0.0)
        return 0.0;
    const double threshold = peak * thresholdRatio;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double a = std::abs(x[i]);
        if (a >= threshold)
        {
            if (i == 0)
                return 0.0;
            const double previous = std::abs(x[i - 1]);
            return static_cast<double>(i - 1) + (threshold - previous) / (a - previous);
        }
    }
    return 0.0;
}

Complex butterworthHighPass(double frequencyHz, double cornerHz, int order)
{
    const Complex s(0.0, frequencyHz / cornerHz);
    Complex h(1.0, 0.0);
    // Poles on the left half of the unit circle, at angles pi (2k + 1 + order) / (2 order).
    for (int k = 0; k < order; ++k)
    {
        const Complex pole = std::polar(1.0, std::numbers::pi * (2.0 * k + 1.0 + order) / (2.0 * order));
        h *= s / (s - pole);
    }
    return h;
}

void firstOrderHighPass(std::span<double> x, double cornerHz, double sampleRate)
{
    const double k = std::tan(std::numbers::pi * cornerHz / sampleRate);
    const double b = 1.0 / (1.0 + k);
    const double a = (1.0 - k) / (1.0 + k);
    double previousIn = 0.0;
    double previousOut = 0.0;
    for (double& v : x)
    {
        const double out = b * (v - previousIn) + a * previousOut;
        previousIn = v;
        previousOut = out;
        v = out;
    }
}

std::vector<std::vector<double>> bandWeights(std::span<const double> centresHz, size_t n,
                                             double sampleRate)
{
    const size_t bins = n / 2 + 1;
    const size_t bands = centresHz.size();
    std::vector<std::vector<double>> weights(bands, std::vector<double>(bins, 0.0));
    if (bands == 0)
        return weights;
    for (size_t k = 0; k < bins; ++k)
    {
        const double f = std::max(static_cast<double>(k) * sampleRate / static_cast<double>(n), 1e-3);
        const double lf = std::log2(f);
        // Find the band pair around f; crossovers are half an octave wide around the midpoints.
        size_t b = 0;
        while (b + 1 < bands && lf > 0.5 * (std::log2(centresHz[b]) + std::log2(centresHz[b + 1])))
            ++b;
        weights[b][k] = 1.0;
        auto blend = [&](size_t lower) {
            const double mid = 0.5 * (std::log2(centresHz[lower]) + std::log2(centresHz[lower + 1]));
            const double width = 0.5 * (std::log2(centresHz[lower + 1]) - std::log2(centresHz[lower]));
            const double t = (lf - mid) / width;  // -0.5 .. 0.5 across the crossover
            if (t <= -0.5 || t >= 0.5)
                return false;
            const double upper = 0.5 * (1.0 - std::cos(std::numbers::pi * (t + 0.5)));
            weights[lower][k] = 1.0 - upper;
            weights[lower + 1][k] = upper;
            return true;
        };
        if (b > 0 && blend(b - 1))
            continue;
        if (b + 1 < bands)
            blend(b);
    }
    return weights;
}

}  // namespace quolt::veskadata
