/*
 * Turns a filter type, sample rate, frequency, gain and resonance or slope into a five-value
 * biquad bundle {b0, b1, b2, a1, a2} normalised to a0 = 1, and runs that bundle over sample
 * blocks. BiquadCoefficientGenerator picks a converter by type and maps the frequency to a
 * fraction of the sample rate clamped to [0, 0.458]. It floors the resonance and passes all three
 * values to the converter. The low-pass, high-pass and band-pass converters share one pole pair,
 * and the two shelves share one set of terms. BiquadProcessor filters in transposed direct form II
 * and keeps its two state values between calls.
 */
#include "pexa/filter/Biquad.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quolt::pexa {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kSqrt2 = 1.4142135f;

// k is tan(pi f), n is 1 / a0, and a1, a2 are the denominator terms already divided by a0.
struct Poles {
    float k;
    float n;
    float a1;
    float a2;
};

// Shared denominator of the low-pass, high-pass and band-pass sections.
Poles resonantPoles(float f, float q)
{
    const float k = std::tan(kPi * f);
    const float k2 = k * k;
    // Example: f = 0.25 and q = 0.7071 give k = 1, n = 1 / 3.4142 = 0.2929, a1 = 0 and a2 = 0.5858
    // * 0.2929 = 0.1716.
    const float n = 1.0f / (1.0f + k / q + k2);
    return {k, n, 2.0f * (k2 - 1.0f) * n, (1.0f - k / q + k2) * n};
}

struct ShelfTerms {
    float a;
    float c;
    float u;
};

ShelfTerms shelfTerms(float f, float gainDb, float slope)
{
    // a is 10^(gainDb/40), the square root of the linear gain. At 0 dB, a = 1.
    const float a = std::sqrt(std::pow(10.0f, gainDb / 20.0f));
    const float w = kTwoPi * f;
    // A slope near zero maps to a huge term instead of a division by zero. The max(1e-6, ...)
    // below keeps the square root's argument positive.
    const float slopeTerm = slope < 1e-6f ? 999999.0f : 1.0f / slope - 1.0f;
    const float s = 0.5f * std::sin(w) * std::sqrt(std::max(1e-6f, (a + 1.0f / a) * slopeTerm + 2.0f));
    return {a, std::cos(w), 2.0f * std::sqrt(a) * s};
}

BiquadCoefficientBundle normalised(float b0, float b1, float b2, float a0, float a1, float a2)
{
    // a0 is divided out using its magnitude, floored at 1e-6, so a vanishing a0 gives large finite
    // values instead of inf.
    const float d = std::max(std::fabs(a0), 1e-6f);
    return {b0 / d, b1 / d, b2 / d, a1 / d, a2 / d};
}

} // namespace

BiquadCoefficientBundle PeakCoefficientConverter::generate(float f, float gainDb, float q) const
{
    // v is the linear gain of |gainDb|. At 0 dB, v = 1, the numerator equals the denominator, and
    // the section passes the signal unchanged.
    const float v = std::pow(10.0f, std::fabs(gainDb) / 20.0f);
    const float k = std::tan(kPi * f);
    const float k2 = k * k;
    const float b1 = 2.0f * (k2 - 1.0f);
    // A boost scales the zeros' damping by v. A cut moves v into the denominator, mirroring the
    // boost.
    if (gainDb >= 0.0f) {
        const float n = 1.0f / (1.0f + k / q + k2);
        return {(1.0f + v / q * k + k2) * n, b1 * n, (1.0f - v / q * k + k2) * n, b1 * n, (1.0f - k / q + k2) * n};
    }
    const float n = 1.0f / (1.0f + v / q * k + k2);
    return {(1.0f + k / q + k2) * n, b1 * n, (1.0f - k / q + k2) * n, b1 * n, (1.0f - v / q * k + k2) * n};
}

BiquadCoefficientBundle HighpassCoefficientConverter::generate(float f, float, float q) const
{
    const Poles p = resonantPoles(f, q);
    // The numerator n * (1, -2, 1) is zero at z = 1, so DC is blocked. The gain argument is
    // ignored.
    return {p.n, -2.0f * p.n, p.n, p.a1, p.a2};
}

BiquadCoefficientBundle LowpassCoefficientConverter::generate(float f, float, float q) const
{
    const Poles p = resonantPoles(f, q);
    const float k2 = p.k * p.k;
    // The numerator k^2 n * (1, 2, 1) is zero at z = -1, so the Nyquist frequency is blocked.
    return {k2 * p.n, 2.0f * k2 * p.n, k2 * p.n, p.a1, p.a2};
}

BiquadCoefficientBundle BandpassCoefficientConverter::generate(float f, float, float q) const
{
    const Poles p = resonantPoles(f, q);
    const float b = p.k / q * p.n;
    // The numerator (b, 0, -b) is zero at both DC and Nyquist.
    return {b, 0.0f, -b, p.a1, p.a2};
}

BiquadCoefficientBundle HighShelfCoefficientConverter::generate(float f, float gainDb, float slope) const
{
    const auto [a, c, u] = shelfTerms(f, gainDb, slope);
    // At 0 dB, a = 1 makes every numerator term equal its denominator term (b1 = a1 = -4c), so the
    // shelf is flat.
    return normalised(a * ((a + 1.0f) + (a - 1.0f) * c + u),
                      -2.0f * a * ((a - 1.0f) + (a + 1.0f) * c),
                      a * ((a + 1.0f) + (a - 1.0f) * c - u),
                      (a + 1.0f) - (a - 1.0f) * c + u,
                      2.0f * ((a - 1.0f) - (a + 1.0f) * c),
                      (a + 1.0f) - (a - 1.0f) * c - u);
}

BiquadCoefficientBundle LowShelfCoefficientConverter::generate(float f, float gainDb, float slope) const
{
    const auto [a, c, u] = shelfTerms(f, gainDb, slope);
    return normalised(a * ((a + 1.0f) - (a - 1.0f) * c + u),
                      2.0f * a * ((a - 1.0f) - (a + 1.0f) * c),
                      a * ((a + 1.0f) - (a - 1.0f) * c - u),
                      (a + 1.0f) + (a - 1.0f) * c + u,
                      -2.0f * ((a - 1.0f) + (a + 1.0f) * c),
                      (a + 1.0f) + (a - 1.0f) * c - u);
}

BiquadCoefficientBundle AllpassCoefficientConverter::generate(float f, float, float) const
{
    const float x = 1.0f / std::tan(kPi * f);
    // At f = 0 the section degenerates to a full turn of phase at every frequency: pass through.
    if (!std::isfinite(x))
        return {};
    // Q is fixed through kSqrt2, and the gain and third arguments are ignored.
    const float d = 1.0f / (1.0f + kSqrt2 * x + x * x);
    const float b0 = (1.0f - kSqrt2 * x + x * x) * d;
    const float b1 = 2.0f * (1.0f - x * x) * d;
    // The numerator b0, b1, 1 is the reverse of the normalised denominator 1, b1, b0, which gives
    // unit magnitude at every frequency.
    return {b0, b1, 1.0f, b1, b0};
}

std::unique_ptr<IBiquadCoefficientConverter> BiquadCoefficientGenerator::createConverter(Type type)
{
    switch (type) {
    case Peak: return std::make_unique<PeakCoefficientConverter>();
    case Highpass: return std::make_unique<HighpassCoefficientConverter>();
    case Lowpass: return std::make_unique<LowpassCoefficientConverter>();
    case Bandpass: return std::make_unique<BandpassCoefficientConverter>();
    case HighShelf: return std::make_unique<HighShelfCoefficientConverter>();
    case LowShelf: return std::make_unique<LowShelfCoefficientConverter>();
    case Allpass: return std::make_unique<AllpassCoefficientConverter>();
    }
    // Reached only for a value outside the enumerators listed in the switch.
    throw std::out_of_range("BiquadCoefficientGenerator: no such filter type");
}

BiquadCoefficientGenerator::BiquadCoefficientGenerator(std::unique_ptr<IBiquadCoefficientConverter> converter,
                                                       int sampleRate, float frequencyHz, float gainDb,
                                                       float resonance)
    : converter_(std::move(converter)), sampleRate_(sampleRate), frequency_(frequencyHz), gain_(gainDb),
      resonance_(resonance)
{
    // A null converter is reported with the same exception as an unknown type.
    if (!converter_)
        throw std::out_of_range("BiquadCoefficientGenerator: no such filter type");
}

BiquadCoefficientGenerator::BiquadCoefficientGenerator(Type type, int sampleRate, float frequencyHz, float gainDb,
                                                       float resonance)
    : BiquadCoefficientGenerator(createConverter(type), sampleRate, frequencyHz, gainDb, resonance)
{}

BiquadCoefficientBundle BiquadCoefficientGenerator::generate() const
{
    // A missing or non-positive rate reads as the highest allowed frequency rather than inf/NaN.
    float f = sampleRate_ > 0 ? frequency_ / static_cast<float>(sampleRate_) : 0.458f;
    // NaN becomes 0. The upper limit 0.458 keeps tan(pi f) finite, about 7.5 at the limit.
    // Example: 22050 Hz at 44100 gives 0.5, which is clamped to 0.458.
    f = std::clamp(std::isnan(f) ? 0.0f : f, 0.0f, 0.458f);
    // The floor keeps k / q finite for a zero or negative resonance.
    const float r = std::max(resonance_, 0.0001f);
    return converter_->generate(f, gain_, r);
}

void BiquadProcessor::process(float* samples, std::size_t count)
{
    // With identity_ set and no stored state, the block would come out unchanged, so it is
    // skipped. Any nonzero state still runs the loop so that it reaches the output.
    if (identity_ && z1_ == 0.0f && z2_ == 0.0f)
        return;
    const auto [b0, b1, b2, a1, a2] = c_;
    // The state is read into locals and stored once after the loop, so consecutive blocks filter
    // as one continuous stream.
    float z1 = z1_;
    float z2 = z2_;
    for (std::size_t i = 0; i < count; ++i) {
        const float x = samples[i];
        const float y = b0 * x + z1;
        z1 = b1 * x + z2 - a1 * y;
        z2 = b2 * x - a2 * y;
        samples[i] = y;
    }
    z1_ = z1;
    z2_ = z2;
}

} // namespace quolt::pexa
