/*
 * Adds sums of complex products over pairs of split-complex spectra into an accumulator. The
 * public entry points go through multiplyTermsImpl or its Nyquist variant into accumulate, which
 * takes the kernel chosen by bestKernel from the probed processor flags and passes the bins to
 * accumulateWith. That dispatcher runs a vector kernel over whole blocks of eight bins and leaves
 * the remainder to the scalar loop. The zero flag selects overwriting instead of adding. Packed
 * real spectra get bin 0 computed separately, because its two parts are independent real values.
 */
#include "pexa/fft/ComplexMath.h"

#include "pexa/fft/CPUProperties.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PEXA_X86 1
#endif

namespace quolt::pexa::fft {
namespace {

// Reference kernel: each bin's sums stay in two locals across all terms, so the accumulator is
// read and written once per bin. It also finishes the tail that the vector kernels leave.
void accumulateScalar(float* accR, float* accI, const SplitComplex* x, const SplitComplex* h, std::size_t terms,
                      std::size_t begin, std::size_t end)
{
    for (std::size_t k = begin; k < end; ++k) {
        float r = accR[k];
        float i = accI[k];
        for (std::size_t t = 0; t < terms; ++t) {
            const float xr = x[t].realp[k], xi = x[t].imagp[k];
            const float hr = h[t].realp[k], hi = h[t].imagp[k];
            // The complex product is (xr + j xi)(hr + j hi) = (xr hr - xi hi) + j (xr hi + xi hr).
            r += xr * hr - xi * hi;
            i += xr * hi + xi * hr;
        }
        accR[k] = r;
        accI[k] = i;
    }
}

void clearBins(float* accR, float* accI, std::size_t begin, std::size_t end)
{
    // An empty or reversed range is skipped, so memset never gets a wrapped length.
    if (end > begin) {
        std::memset(accR + begin, 0, (end - begin) * sizeof(float));
        std::memset(accI + begin, 0, (end - begin) * sizeof(float));
    }
}

#ifdef PEXA_X86
// Eight bins per step: the accumulator is loaded once, every term adds into registers.
std::size_t accumulateSse(float* accR, float* accI, const SplitComplex* x, const SplitComplex* h,
                          std::size_t terms, std::size_t begin, std::size_t end)
{
    std::size_t k = begin;
    // Testing k + 8 <= end avoids the unsigned wrap of end - 8 when end < 8. For example, begin 0
    // and end 21 covers bins 0-15 and returns 16 to the scalar loop.
    for (; k + 8 <= end; k += 8) {
        __m128 r0 = _mm_loadu_ps(accR + k), r1 = _mm_loadu_ps(accR + k + 4);
        __m128 i0 = _mm_loadu_ps(accI + k), i1 = _mm_loadu_ps(accI + k + 4);
        for (std::size_t t = 0; t < terms; ++t) {
            const __m128 xr0 = _mm_loadu_ps(x[t].realp + k), xr1 = _mm_loadu_ps(x[t].realp + k + 4);
            const __m128 xi0 = _mm_loadu_ps(x[t].imagp + k), xi1 = _mm_loadu_ps(x[t].imagp + k + 4);
            const __m128 hr0 = _mm_loadu_ps(h[t].realp + k), hr1 = _mm_loadu_ps(h[t].realp + k + 4);
            const __m128 hi0 = _mm_loadu_ps(h[t].imagp + k), hi1 = _mm_loadu_ps(h[t].imagp + k + 4);
            r0 = _mm_add_ps(r0, _mm_sub_ps(_mm_mul_ps(xr0, hr0), _mm_mul_ps(xi0, hi0)));
            r1 = _mm_add_ps(r1, _mm_sub_ps(_mm_mul_ps(xr1, hr1), _mm_mul_ps(xi1, hi1)));
            i0 = _mm_add_ps(i0, _mm_add_ps(_mm_mul_ps(xr0, hi0), _mm_mul_ps(xi0, hr0)));
            i1 = _mm_add_ps(i1, _mm_add_ps(_mm_mul_ps(xr1, hi1), _mm_mul_ps(xi1, hr1)));
        }
        _mm_storeu_ps(accR + k, r0);
        _mm_storeu_ps(accR + k + 4, r1);
        _mm_storeu_ps(accI + k, i0);
        _mm_storeu_ps(accI + k + 4, i1);
    }
    // This is the first bin left unhandled, where the scalar loop starts.
    return k;
}

// The grouped kernel for 256- and 512-bit vectors (accumulateGroup256, accumulateGroup512), from
// one body.
#define PEXA_GROUP_BITS 256
#define PEXA_GROUP_TARGET __attribute__((target("avx2,fma")))
#include "pexa/fft/AccumulateGroup.inc"
#define PEXA_GROUP_BITS 512
#define PEXA_GROUP_TARGET __attribute__((target("avx512f")))
#include "pexa/fft/AccumulateGroup.inc"

// One group: 512-bit steps first when wide, then 256-bit ones for what is left.
template <bool Zero>
__attribute__((target("avx2,fma"))) inline void accumulateGroupVector(float* accR, float* accI,
                                                                      const SplitComplex* x, const SplitComplex* h,
                                                                      std::size_t group, std::size_t begin,
                                                                      std::size_t end, bool wide)
{
    // wide is true only for the Avx512 kernel, so the avx512f code runs only where that kernel is
    // available. Its return value is where the 256-bit pass resumes.
    if (wide)
        begin = group == 2 ? accumulateGroup512<2, Zero>(accR, accI, x, h, begin, end)
                           : accumulateGroup512<1, Zero>(accR, accI, x, h, begin, end);
    // group is 1 or 2 here, so the template argument matches the number of terms in the group.
    if (group == 2)
        accumulateGroup256<2, Zero>(accR, accI, x, h, begin, end);
    else
        accumulateGroup256<1, Zero>(accR, accI, x, h, begin, end);
}

// Terms per accumulator round trip. Two keep the eight input pointers and every vector in
// registers; groups of four spill both and were measured slower.
constexpr std::size_t kGroup = 2;

// Bins begin .. (returned end) in groups of kGroup terms, with 512-bit steps when wide (AVX-512)
// and 256-bit ones otherwise; the rest (fewer than 8 bins) is left to the scalar loop. terms > 0.
__attribute__((target("avx2,fma"))) std::size_t accumulateVector(float* accR, float* accI, const SplitComplex* x,
                                                                 const SplitComplex* h, std::size_t terms,
                                                                 std::size_t begin, std::size_t end, bool zero,
                                                                 bool wide)
{
    // With fewer than 8 bins the vector pass does nothing, and the scalar loop handles everything,
    // including the clearing.
    if (end < begin + 8)
        return begin;
    // Only the first group may overwrite, since later groups must add to its result. For example,
    // 5 terms give groups of 2, 2 and 1, starting at t = 0, 2 and 4.
    std::size_t t = std::min(terms, kGroup);
    if (zero)
        accumulateGroupVector<true>(accR, accI, x, h, t, begin, end, wide);
    else
        accumulateGroupVector<false>(accR, accI, x, h, t, begin, end, wide);
    for (; t < terms; t += kGroup)
        accumulateGroupVector<false>(accR, accI, x + t, h + t, std::min(terms - t, kGroup), begin, end, wide);
    // Rounds the span down to whole blocks of 8. With begin 3 and end 30 this returns 27, leaving
    // bins 27-29 to the scalar loop.
    return begin + (end - begin) / 8 * 8;
}
#endif

detail::MacKernel bestKernel()
{
    // Checked widest first. isAvailable compares against the result through the enum order Scalar
    // < Sse < Avx2 < Avx512.
    if (hasAVX512Support)
        return detail::MacKernel::Avx512;
    if (hasAVX2FMASupport)
        return detail::MacKernel::Avx2;
#ifdef PEXA_X86
    return detail::MacKernel::Sse;
#else
    return detail::MacKernel::Scalar;
#endif
}

// With zero the sums start from +0 instead of the accumulator's contents.
void accumulateWith(detail::MacKernel kernel, float* accR, float* accI, const SplitComplex* x, const SplitComplex* h,
                    std::size_t terms, std::size_t begin, std::size_t end, bool zero)
{
    std::size_t k = begin;
#ifdef PEXA_X86
    if (kernel == detail::MacKernel::Avx2 || kernel == detail::MacKernel::Avx512) {
        k = accumulateVector(accR, accI, x, h, terms, k, end, zero, kernel == detail::MacKernel::Avx512);
    } else if (kernel == detail::MacKernel::Sse) {
        // The SSE kernel only adds, so for an overwrite the whole range is cleared first. zero is
        // then turned off so the scalar tail does not clear it again.
        if (zero)
            clearBins(accR, accI, begin, end);
        zero = false;
        k = accumulateSse(accR, accI, x, h, terms, k, end);
    }
#else
    (void)kernel;
#endif
    // zero is still set here when no vector kernel ran, or for the bins after an AVX pass, which
    // already overwrote its own bins.
    if (zero)
        clearBins(accR, accI, k, end);
    accumulateScalar(accR, accI, x, h, terms, k, end);
}

void accumulate(float* accR, float* accI, const SplitComplex* x, const SplitComplex* h, std::size_t terms,
                std::size_t begin, std::size_t end, bool zero)
{
    // The flags bestKernel reads are fixed when the library loads, so every call makes the same
    // choice.
    accumulateWith(bestKernel(), accR, accI, x, h, terms, begin, end, zero);
}

void multiplyTermsImpl(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h, std::size_t terms,
                       std::size_t count, std::size_t offset, bool zero)
{
    // With no terms, an overwrite leaves an all-zero result and an accumulate leaves acc
    // untouched.
    if (terms == 0) {
        if (zero)
            clearBins(acc.realp, acc.imagp, offset, offset + count);
        return;
    }
    accumulate(acc.realp, acc.imagp, x, h, terms, offset, offset + count, zero);
}

void multiplyTermsWithNyquistImpl(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                                  std::size_t terms, std::size_t count, bool zero)
{
    // With count 0 there is no bin 0 to read.
    if (count == 0)
        return;
    if (terms == 0) {
        if (zero)
            clearBins(acc.realp, acc.imagp, 0, count);
        return;
    }
    // Bin 0 is two real products; the vector pass may then start at bin 0 and bin 0 is redone.
    float dc = zero ? 0.0f : acc.realp[0];
    float nyquist = zero ? 0.0f : acc.imagp[0];
    // For example, x = 2 + 3j and h = 5 + 7j at bin 0 give DC 10 and Nyquist 21, not the complex
    // product -11 + 29j.
    for (std::size_t t = 0; t < terms; ++t) {
        dc += x[t].realp[0] * h[t].realp[0];
        nyquist += x[t].imagp[0] * h[t].imagp[0];
    }
    accumulate(acc.realp, acc.imagp, x, h, terms, 0, count, zero);
    acc.realp[0] = dc;
    acc.imagp[0] = nyquist;
}

} // namespace

void multiplyAccumulateTerms(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                             std::size_t terms, std::size_t count, std::size_t offset)
{
    multiplyTermsImpl(acc, x, h, terms, count, offset, false);
}

void multiplyTerms(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h, std::size_t terms,
                   std::size_t count, std::size_t offset)
{
    multiplyTermsImpl(acc, x, h, terms, count, offset, true);
}

void multiplyAccumulateTermsWithNyquist(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                                        std::size_t terms, std::size_t count)
{
    multiplyTermsWithNyquistImpl(acc, x, h, terms, count, false);
}

void multiplyTermsWithNyquist(const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                              std::size_t terms, std::size_t count)
{
    multiplyTermsWithNyquistImpl(acc, x, h, terms, count, true);
}

void multiplyAccumulate(const ComplexBuffer& a, const ComplexBuffer& b, ComplexBuffer& acc, std::size_t count,
                        std::size_t offset)
{
    multiplyAccumulateTerms(acc.data(), &a.data(), &b.data(), 1, count, offset);
}

void multiplyAccumulateWithNyquist(const ComplexBuffer& a, const ComplexBuffer& b, ComplexBuffer& acc,
                                   std::size_t count, std::size_t offset)
{
    if (count == 0)
        return;
    // With offset > 0 bin 0 lies outside the range, so plain complex products are enough.
    if (offset > 0) {
        multiplyAccumulate(a, b, acc, count, offset);
        return;
    }
    multiplyAccumulateTermsWithNyquist(acc.data(), &a.data(), &b.data(), 1, count);
}

namespace detail {

bool isAvailable(MacKernel kernel)
{
    // This relies on the enum order: when Avx2 is chosen, Scalar, Sse and Avx2 count as available
    // but Avx512 does not.
    return kernel <= bestKernel();
}

void multiplyTermsWith(MacKernel kernel, const SplitComplex& acc, const SplitComplex* x, const SplitComplex* h,
                       std::size_t terms, std::size_t count, std::size_t offset, bool zero)
{
    if (terms > 0 && isAvailable(kernel))
        accumulateWith(kernel, acc.realp, acc.imagp, x, h, terms, offset, offset + count, zero);
}

} // namespace detail

float getFftAttenuation(std::size_t n)
{
    // For example, n = 1024 gives 1/2048.
    return 1.0f / (2.0f * static_cast<float>(n));
}

float getConvolutionAttenuation(std::size_t n)
{
    // For example, n = 1024 gives 1/4096.
    return 1.0f / (4.0f * static_cast<float>(n));
}

} // namespace quolt::pexa::fft
