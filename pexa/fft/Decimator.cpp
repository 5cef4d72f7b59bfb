/*
 * Implements the radix-4 decimation stages in two forms: a scalar one that runs a per-bin kernel
 * over a part's range, and a vector one that hands that range to SSE or AVX stage code. Both build
 * the same eleven twiddle tables of N/4 floats with fillTwiddleFactors. The scalar decimator keeps
 * them in vectors and views them through a Twiddles pointer set, while the vector one copies them
 * into one aligned block in the same order. Each stage call touches only the bins of one part, and
 * the full* helpers run parts 0 to getNumParts()-1 in order.
 */
#include "pexa/fft/Decimator.h"

#include <cmath>
#include <stdexcept>

#include "pexa/fft/AlignedMemory.h"
#include "pexa/fft/CPUProperties.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PEXA_X86 1
#endif

namespace quolt::pexa::fft {
namespace {

// 2π and 4π in single precision; the angles a1 and a2 are these times k/N.
constexpr float kTwoPi = 6.2831855f;
constexpr float kFourPi = 12.566371f;

// Raw pointers to the eleven tables, all indexed by the same w in [0, N/4). The field order
// matches the Table enum and the offsets runVector builds.
struct Twiddles {
    const float *fc1, *fs1, *fc2, *fs2, *fs3;
    const float *ic1, *is1, *ic2, *is2, *ic3, *is3;
};

// One butterfly per n; w indexes the twiddle tables, q is the quarter length.
inline void forwardScalar(float* re, float* im, std::size_t n, std::size_t w, std::size_t q, const Twiddles& t)
{
    // All four inputs are read before any write, because the outputs overwrite the same four slots
    // in place. Worked at w = 0 (cos 1, sin 0): x = (1, 0, 0, 0) gives y0 = y1 = y2 = y3 = 1.
    const float x0r = re[n], x1r = re[n + q], x2r = re[n + 2 * q], x3r = re[n + 3 * q];
    const float x0i = im[n], x1i = im[n + q], x2i = im[n + 2 * q], x3i = im[n + 3 * q];
    const float ar = x0r - x2r, ai = x0i - x2i, br = x1r - x3r, bi = x1i - x3i;
    const float sr = x0r + x2r, si = x0i + x2i, ur = x1r + x3r, ui = x1i + x3i;
    re[n] = sr + ur;
    im[n] = si + ui;
    const float t1r = ar + bi, t1i = ai - br;
    re[n + q] = t1r * t.fc1[w] - t1i * t.fs1[w];
    im[n + q] = t1r * t.fs1[w] + t1i * t.fc1[w];
    const float t2r = sr - ur, t2i = si - ui;
    re[n + 2 * q] = t2r * t.fc2[w] - t2i * t.fs2[w];
    im[n + 2 * q] = t2r * t.fs2[w] + t2i * t.fc2[w];
    const float t3r = ar - bi, t3i = ai + br;
    // fc1 serves as the cosine of W^-1 because cosine is even; only the sine, fs3 = sin(+a1),
    // differs from y1's twiddle.
    re[n + 3 * q] = t3r * t.fc1[w] - t3i * t.fs3[w];
    im[n + 3 * q] = t3r * t.fs3[w] + t3i * t.fc1[w];
}

inline void realForwardScalar(float* re, float* im, std::size_t n, std::size_t w, std::size_t q, const Twiddles& t)
{
    // With every imaginary input taken as 0, t1 = a - jb and t3 = a + jb, hence the b signs here.
    // im[n] is never written, so y0's imaginary part keeps what the buffer held.
    const float x0 = re[n], x1 = re[n + q], x2 = re[n + 2 * q], x3 = re[n + 3 * q];
    const float a = x0 - x2, b = x1 - x3, s = x0 + x2, u = x1 + x3;
    re[n] = s + u;
    re[n + q] = a * t.fc1[w] + b * t.fs1[w];
    im[n + q] = a * t.fs1[w] - b * t.fc1[w];
    const float t2 = s - u;
    re[n + 2 * q] = t2 * t.fc2[w];
    im[n + 2 * q] = t2 * t.fs2[w];
    re[n + 3 * q] = a * t.fc1[w] - b * t.fs3[w];
    im[n + 3 * q] = a * t.fs3[w] + b * t.fc1[w];
}

// The terms of one inverse butterfly: y0 as read, E = y1 times the first inverse twiddle, D = y2
// times the second, F = y3 times the third.
struct Inverse {
    float y0r, y0i, dr, di, er, ei, fr, fi;
};

inline Inverse inverseTerms(const float* re, const float* im, std::size_t n, std::size_t w, std::size_t q,
                            const Twiddles& t)
{
    Inverse v;
    v.y0r = re[n];
    v.y0i = im[n];
    const float y1r = re[n + q], y1i = im[n + q];
    const float y2r = re[n + 2 * q], y2i = im[n + 2 * q];
    const float y3r = re[n + 3 * q], y3i = im[n + 3 * q];
    v.er = y1r * t.ic1[w] - y1i * t.is1[w];
    v.ei = y1r * t.is1[w] + y1i * t.ic1[w];
    v.dr = y2r * t.ic2[w] - y2i * t.is2[w];
    v.di = y2r * t.is2[w] + y2i * t.ic2[w];
    v.fr = y3r * t.ic3[w] - y3i * t.is3[w];
    v.fi = y3r * t.is3[w] + y3i * t.ic3[w];
    return v;
}

// Combines y0 ± D with E ± F and scales by 1/4, so this stage undoes the forward one. The all-ones
// y from the forward example gives D = E = F = 1 at w = 0 and returns x = (1, 0, 0, 0).
inline void inverseScalar(float* re, float* im, std::size_t n, std::size_t w, std::size_t q, const Twiddles& t)
{
    const Inverse v = inverseTerms(re, im, n, w, q, t);
    const float pr = v.y0r + v.dr, pi = v.y0i + v.di; // y0 + D
    const float mr = v.y0r - v.dr, mi = v.y0i - v.di; // y0 - D
    const float sr = v.er + v.fr, si = v.ei + v.fi;   // E + F
    const float dr = v.er - v.fr, di = v.ei - v.fi;   // E - F; j(E - F) = (-di, dr)
    re[n] = 0.25f * (pr + sr);
    im[n] = 0.25f * (pi + si);
    re[n + q] = 0.25f * (mr - di);
    im[n + q] = 0.25f * (mi + dr);
    re[n + 2 * q] = 0.25f * (pr - sr);
    im[n + 2 * q] = 0.25f * (pi - si);
    re[n + 3 * q] = 0.25f * (mr + di);
    im[n + 3 * q] = 0.25f * (mi - dr);
}

inline void realInverseScalar(float* re, float* im, std::size_t n, std::size_t w, std::size_t q, const Twiddles& t)
{
    // Computes the same twiddled terms as inverseScalar but writes only real parts; the imaginary
    // slots are read, never written.
    const Inverse v = inverseTerms(re, im, n, w, q, t);
    const float pr = v.y0r + v.dr, mr = v.y0r - v.dr;
    const float sr = v.er + v.fr, di = v.ei - v.fi;
    re[n] = 0.25f * (pr + sr);
    re[n + q] = 0.25f * (mr - di);
    re[n + 2 * q] = 0.25f * (pr - sr);
    re[n + 3 * q] = 0.25f * (mr + di);
}

struct Range {
    std::size_t begin;
    std::size_t end;
};

// Part p covers L consecutive bins from p*L. For example, with N = 1024 and two parts, L = 128:
// part 1 is 128..255 and part 4 is 512..639.
Range partRange(std::size_t part, std::size_t partSize, std::size_t)
{
    return {part * partSize, part * partSize + partSize};
}

template <typename Kernel>
void runScalar(ComplexBuffer& buffer, std::size_t part, std::size_t partSize, std::size_t quarter,
               const Twiddles& t, Kernel kernel)
{
    const Range r = partRange(part, partSize, quarter);
    float* re = buffer.real();
    float* im = buffer.imag();
    // Because w = n mod quarter, a part in a later block of N bins reuses the first block's
    // twiddles; for example, bin 512 with quarter 256 uses index 0.
    for (std::size_t n = r.begin; n < r.end; ++n)
        kernel(re, im, n, n % quarter, quarter, t);
}

} // namespace

void fillTwiddleFactors(DecimationTwiddleFactorBundle& b, std::size_t n)
{
    // Every table is reassigned to N/4 zeros before filling, so a bundle reused for another size
    // ends with the new length.
    const std::size_t quarter = n / 4;
    for (auto* table : {&b.forwardCos1, &b.forwardSin1, &b.forwardCos2, &b.forwardSin2, &b.forwardSin3,
                        &b.inverseCos1, &b.inverseSin1, &b.inverseCos2, &b.inverseSin2, &b.inverseCos3,
                        &b.inverseSin3})
        table->assign(quarter, 0.0f);
    for (std::size_t k = 0; k < quarter; ++k) {
        // For n = 16 and k = 1, t = 1/16, a1 = π/8 and a2 = π/4. Forward sines use -a and inverse
        // sines use +a, except the third-output pair, where the signs swap.
        const float t = static_cast<float>(k) / static_cast<float>(n);
        const float a1 = kTwoPi * t;
        const float a2 = kFourPi * t;
        b.forwardCos1[k] = std::cos(a1);
        b.forwardSin1[k] = std::sin(-a1);
        b.forwardCos2[k] = std::cos(a2);
        b.forwardSin2[k] = std::sin(-a2);
        b.forwardSin3[k] = std::sin(a1);
        b.inverseCos1[k] = std::cos(a1);
        b.inverseSin1[k] = std::sin(a1);
        b.inverseCos2[k] = std::cos(a2);
        b.inverseSin2[k] = std::sin(a2);
        b.inverseCos3[k] = std::cos(a1);
        b.inverseSin3[k] = std::sin(-a1);
    }
}

std::size_t calculateDecimationPartSize(std::size_t n, std::size_t parts)
{
    // Zero parts returns 0 instead of dividing by zero. Integer division also gives 0 when parts*4
    // > n (for example, n = 8 with four parts), which both constructors reject.
    return parts == 0 ? 0 : n / (parts * 4);
}

void fullForwardRadix4(const IDecimator& d, ComplexBuffer& buffer)
{
    // Parts cover disjoint n below N/4, and each butterfly touches only n + i*quarter for its own
    // n, so the part order does not change the result.
    for (std::size_t p = 0; p < d.getNumParts(); ++p)
        d.forwardRadix4(buffer, p);
}

void fullInverseRadix4(const IDecimator& d, ComplexBuffer& buffer)
{
    for (std::size_t p = 0; p < d.getNumParts(); ++p)
        d.inverseRadix4(buffer, p);
}

void fullRealForwardRadix4(const IDecimator& d, ComplexBuffer& buffer)
{
    for (std::size_t p = 0; p < d.getNumParts(); ++p)
        d.realForwardRadix4(buffer, p);
}

void fullRealInverseRadix4(const IDecimator& d, ComplexBuffer& buffer)
{
    for (std::size_t p = 0; p < d.getNumParts(); ++p)
        d.realInverseRadix4(buffer, p);
}

// Standard ---------------------------------------------------------------------------------------

DecimatorStandard::DecimatorStandard(std::size_t n, std::size_t parts)
    : size_(n), parts_(parts), quarter_(n / 4), partSize_(calculateDecimationPartSize(n, parts))
{
    // Rejects sizes below 4 (no quarter), zero parts, and any split that leaves a part without a
    // bin.
    if (n < 4 || parts == 0 || partSize_ == 0)
        throw std::invalid_argument("Decimation needs at least one bin per part");
    fillTwiddleFactors(twiddles_, n);
}

namespace {
Twiddles twiddlesOf(const DecimationTwiddleFactorBundle& b)
{
    return {b.forwardCos1.data(), b.forwardSin1.data(), b.forwardCos2.data(), b.forwardSin2.data(),
            b.forwardSin3.data(), b.inverseCos1.data(), b.inverseSin1.data(), b.inverseCos2.data(),
            b.inverseSin2.data(), b.inverseCos3.data(), b.inverseSin3.data()};
}
} // namespace

void DecimatorStandard::forwardRadix4(ComplexBuffer& buffer, std::size_t part) const
{
    runScalar(buffer, part, partSize_, quarter_, twiddlesOf(twiddles_), forwardScalar);
}

void DecimatorStandard::inverseRadix4(ComplexBuffer& buffer, std::size_t part) const
{
    runScalar(buffer, part, partSize_, quarter_, twiddlesOf(twiddles_), inverseScalar);
}

void DecimatorStandard::realForwardRadix4(ComplexBuffer& buffer, std::size_t part) const
{
    runScalar(buffer, part, partSize_, quarter_, twiddlesOf(twiddles_), realForwardScalar);
}

void DecimatorStandard::realInverseRadix4(ComplexBuffer& buffer, std::size_t part) const
{
    runScalar(buffer, part, partSize_, quarter_, twiddlesOf(twiddles_), realInverseScalar);
}

// SSE --------------------------------------------------------------------------------------------

DecimatorSSE::DecimatorSSE(std::size_t n, std::size_t parts)
    : size_(n), parts_(parts), quarter_(n / 4), partSize_(calculateDecimationPartSize(n, parts))
{
    // This also rejects zero parts, since partSize_ is then 0.
    if (partSize_ < 4)
        throw std::invalid_argument("partSize_ should be at least 4 to process SSE");
    // Tables are built in a temporary bundle and then copied into one aligned block of kTableCount
    // * N/4 floats, with table t starting at t * N/4 in Table enum order.
    DecimationTwiddleFactorBundle bundle;
    fillTwiddleFactors(bundle, n);
    tables_ = allocateAlignedFloats(kTableCount * quarter_);
    const std::vector<float>* sources[kTableCount] = {
        &bundle.forwardCos1, &bundle.forwardSin1, &bundle.forwardCos2, &bundle.forwardSin2,
        &bundle.forwardSin3, &bundle.inverseCos1, &bundle.inverseSin1, &bundle.inverseCos2,
        &bundle.inverseSin2, &bundle.inverseCos3, &bundle.inverseSin3};
    for (int t = 0; t < kTableCount; ++t)
        std::copy(sources[t]->begin(), sources[t]->end(), tables_ + t * quarter_);
}

DecimatorSSE::~DecimatorSSE()
{
    freeAlignedFloats(tables_);
}

#ifdef PEXA_X86
namespace {

// The stage file is included twice, once per vector width, each time with its own target
// attribute, so its code is compiled for that instruction set.
#define PEXA_STAGE_BITS 128
#define PEXA_STAGE_TARGET __attribute__((target("sse")))
#include "pexa/fft/DecimatorStages.inc"
#define PEXA_STAGE_BITS 256
#define PEXA_STAGE_TARGET __attribute__((target("avx")))
#include "pexa/fft/DecimatorStages.inc"

// Eight bins per step with AVX where the part length allows, else four with SSE.
template <typename Stage>
void runVector(const float* tables, std::size_t quarter, std::size_t partSize, ComplexBuffer& buffer,
               std::size_t part, Stage stage)
{
    // Rebuilds the Twiddles view by offset: table i begins at tables + i * quarter, matching the
    // constructor's copy order.
    const Twiddles t{tables,
                     tables + quarter,
                     tables + 2 * quarter,
                     tables + 3 * quarter,
                     tables + 4 * quarter,
                     tables + 5 * quarter,
                     tables + 6 * quarter,
                     tables + 7 * quarter,
                     tables + 8 * quarter,
                     tables + 9 * quarter,
                     tables + 10 * quarter};
    const Range range = partRange(part, partSize, quarter);
    // AVX runs only when the processor has it and the part length is a multiple of
    // Stages256::width; otherwise the 128-bit stage runs.
    stage(hasAVXSupport && partSize % Stages256::width == 0, buffer.real(), buffer.imag(), range.begin, range.end,
          quarter, t);
}

} // namespace
#endif

void DecimatorSSE::forwardRadix4(ComplexBuffer& buffer, std::size_t part) const
{
#ifdef PEXA_X86
    // The generic lambda forwards the pointers, range, quarter and twiddles unchanged to the stage
    // of the chosen width.
    runVector(tables_, quarter_, partSize_, buffer, part, [](bool wide, auto... args) {
        wide ? Stages256::forward(args...) : Stages128::forward(args...);
    });
#endif
}

void DecimatorSSE::realForwardRadix4(ComplexBuffer& buffer, std::size_t part) const
{
#ifdef PEXA_X86
    runVector(tables_, quarter_, partSize_, buffer, part, [](bool wide, auto... args) {
        wide ? Stages256::realForward(args...) : Stages128::realForward(args...);
    });
#endif
}

void DecimatorSSE::inverseRadix4(ComplexBuffer& buffer, std::size_t part) const
{
#ifdef PEXA_X86
    runVector(tables_, quarter_, partSize_, buffer, part, [](bool wide, auto... args) {
        wide ? Stages256::inverse(args...) : Stages128::inverse(args...);
    });
#endif
}

void DecimatorSSE::realInverseRadix4(ComplexBuffer& buffer, std::size_t part) const
{
#ifdef PEXA_X86
    runVector(tables_, quarter_, partSize_, buffer, part, [](bool wide, auto... args) {
        wide ? Stages256::realInverse(args...) : Stages128::realInverse(args...);
    });
#endif
}

std::unique_ptr<IDecimator> DecimatorFactory::createDecimator(std::size_t n, std::size_t parts) const
{
    // The threshold > 3 matches DecimatorSSE's part-size check, so that check cannot throw here;
    // the standard constructor still throws for the sizes it rejects.
    if (calculateDecimationPartSize(n, parts) > 3 && hasSSESupport)
        return std::make_unique<DecimatorSSE>(n, parts);
    return std::make_unique<DecimatorStandard>(n, parts);
}

} // namespace quolt::pexa::fft
