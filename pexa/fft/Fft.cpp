#include "pexa/fft/Fft.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <fftw3.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PEXA_X86 1
#endif

#include "pexa/fft/AlignedMemory.h"
#include "pexa/fft/CPUProperties.h"
#include "pexa/fft/FftwPlanner.h"

namespace quolt::pexa::fft {
namespace detail {

// Plans and scratch memory of one transform. The unaligned plan serves callers whose arrays do
// not share the SIMD alignment of the planning arrays (FFTW's new-array execute requires it).
struct Plan {
    fftwf_plan aligned = nullptr;
    fftwf_plan unaligned = nullptr;
    float* scratchA = nullptr;
    float* scratchB = nullptr;
    // Real transforms: cos and -sin of 2*pi*k/N for k = 0 .. N/4 (both halves, N/4 + 1 each).
    float* twiddles = nullptr;

    Plan(std::size_t sizeA, std::size_t sizeB)
        : scratchA(allocateAlignedFloats(sizeA)), scratchB(allocateAlignedFloats(sizeB))
    {}

    ~Plan()
    {
        {
            std::lock_guard<std::mutex> lock(plannerMutex());
            if (aligned != nullptr)
                fftwf_destroy_plan(aligned);
            if (unaligned != nullptr)
                fftwf_destroy_plan(unaligned);
        }
        freeAlignedFloats(scratchA);
        freeAlignedFloats(scratchB);
        freeAlignedFloats(twiddles);
    }

    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

} // namespace detail

namespace {

std::size_t checkedLog2(std::size_t n)
{
    if (n < 1 || (n & (n - 1)) != 0)
        throw std::invalid_argument("FFT size must be a power of two");
    std::size_t log2 = 0;
    while ((std::size_t{1} << log2) < n)
        ++log2;
    return log2;
}

void requirePlan(fftwf_plan plan)
{
    if (plan == nullptr)
        throw std::runtime_error("Unable to create FFT plan");
}

} // namespace

// Real FFTs through a complex FFT of half the size ---------------------------------------------
//
// The N real samples, read as H = N/2 complex values z[n] = x[2n] + i x[2n+1], have the spectrum
// Z = FFT_H(z); with W = e^(-i 2 pi k / N) the real spectrum is
//   2 X[k]     = A + W^k B,   A = Z[k] + conj(Z[H-k]),   B = -i (Z[k] - conj(Z[H-k])),
//   2 X[H-k]   = conj(A - W^k B),
// so each pair (k, H-k) is one step. The inverse runs the same step backwards. FFTW's complex
// transforms have vector kernels at every size, its real ones mostly scalar kernels: with the
// steps, 0.5 to 0.7 of the time of FFTW's measured r2c / c2r plans for N = 128 .. 8192
// (tools/bench-fft).

namespace {

// Pairs (k, H-k) for k in [1, H/2], from interleaved Z into the packed split spectrum.
void splitPairsScalar(const float* z, float* re, float* im, const float* wr, const float* wi, std::size_t h,
                      std::size_t begin, std::size_t end)
{
    for (std::size_t k = begin; k < end; ++k) {
        const float a = z[2 * k], b = z[2 * k + 1];
        const float c = z[2 * (h - k)], d = z[2 * (h - k) + 1];
        const float ar = a + c, ai = b - d;
        const float br = b + d, bi = c - a;
        const float pr = wr[k] * br - wi[k] * bi, pi = wr[k] * bi + wi[k] * br;
        re[k] = ar + pr;
        im[k] = ai + pi;
        re[h - k] = ar - pr;
        im[h - k] = pi - ai;
    }
}

// The inverse step: packed split spectrum into interleaved Z with y = IFFT_H(Z) = 2N x, as pairs.
void mergePairsScalar(const float* re, const float* im, float* z, const float* wr, const float* wi, std::size_t h,
                      std::size_t begin, std::size_t end)
{
    for (std::size_t k = begin; k < end; ++k) {
        const float a = re[k], b = im[k], c = re[h - k], d = im[h - k];
        const float er = a + c, ei = b - d;       // E = Y[k] + conj(Y[H-k])
        const float dr = a - c, di = b + d;       // D = Y[k] - conj(Y[H-k])
        const float orr = wr[k] * dr + wi[k] * di; // O = D conj(W^k)
        const float oi = wr[k] * di - wi[k] * dr;
        z[2 * k] = er - oi;
        z[2 * k + 1] = ei + orr;
        z[2 * (h - k)] = er + oi;
        z[2 * (h - k) + 1] = orr - ei;
    }
}

#ifdef PEXA_X86
// Eight interleaved complex values from p as split vectors, in order or reversed.
__attribute__((target("avx2,fma"))) inline void loadComplex8(const float* p, bool reversed, __m256& re, __m256& im)
{
    const __m256 v0 = _mm256_loadu_ps(p), v1 = _mm256_loadu_ps(p + 8);
    // The shuffles leave the order 0 1 4 5 2 3 6 7; one permutation restores it (or reverses it).
    const __m256i order = reversed ? _mm256_setr_epi32(7, 6, 3, 2, 5, 4, 1, 0) : _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    re = _mm256_permutevar8x32_ps(_mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)), order);
    im = _mm256_permutevar8x32_ps(_mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1)), order);
}

__attribute__((target("avx2,fma"))) inline __m256 reverse8(__m256 v)
{
    return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

__attribute__((target("avx2,fma"))) inline void storeComplex8(float* p, __m256 re, __m256 im)
{
    const __m256 lo = _mm256_unpacklo_ps(re, im), hi = _mm256_unpackhi_ps(re, im);
    _mm256_storeu_ps(p, _mm256_permute2f128_ps(lo, hi, 0x20));
    _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
}

// Steps of eight pairs from k = 1; the last step may overlap the one before (it writes the same
// values again). h >= 32.
__attribute__((target("avx2,fma"))) void splitPairsVector(const float* z, float* re, float* im, const float* wr,
                                                         const float* wi, std::size_t h)
{
    const std::size_t last = h / 2 - 8;
    for (std::size_t k = 1;; k = std::min(k + 8, last)) {
        __m256 a, b, c, d;
        loadComplex8(z + 2 * k, false, a, b);
        loadComplex8(z + 2 * (h - k - 7), true, c, d);
        const __m256 ar = _mm256_add_ps(a, c), ai = _mm256_sub_ps(b, d);
        const __m256 br = _mm256_add_ps(b, d), bi = _mm256_sub_ps(c, a);
        const __m256 w0 = _mm256_loadu_ps(wr + k), w1 = _mm256_loadu_ps(wi + k);
        const __m256 pr = _mm256_fmsub_ps(w0, br, _mm256_mul_ps(w1, bi));
        const __m256 pi = _mm256_fmadd_ps(w0, bi, _mm256_mul_ps(w1, br));
        _mm256_storeu_ps(re + k, _mm256_add_ps(ar, pr));
        _mm256_storeu_ps(im + k, _mm256_add_ps(ai, pi));
        _mm256_storeu_ps(re + h - k - 7, reverse8(_mm256_sub_ps(ar, pr)));
        _mm256_storeu_ps(im + h - k - 7, reverse8(_mm256_sub_ps(pi, ai)));
        if (k == last)
            break;
    }
}

__attribute__((target("avx2,fma"))) void mergePairsVector(const float* re, const float* im, float* z, const float* wr,
                                                         const float* wi, std::size_t h)
{
    const std::size_t last = h / 2 - 8;
    for (std::size_t k = 1;; k = std::min(k + 8, last)) {
        const __m256 a = _mm256_loadu_ps(re + k), b = _mm256_loadu_ps(im + k);
        const __m256 c = reverse8(_mm256_loadu_ps(re + h - k - 7)), d = reverse8(_mm256_loadu_ps(im + h - k - 7));
        const __m256 er = _mm256_add_ps(a, c), ei = _mm256_sub_ps(b, d);
        const __m256 dr = _mm256_sub_ps(a, c), di = _mm256_add_ps(b, d);
        const __m256 w0 = _mm256_loadu_ps(wr + k), w1 = _mm256_loadu_ps(wi + k);
        const __m256 orr = _mm256_fmadd_ps(w0, dr, _mm256_mul_ps(w1, di));
        const __m256 oi = _mm256_fmsub_ps(w0, di, _mm256_mul_ps(w1, dr));
        storeComplex8(z + 2 * k, _mm256_sub_ps(er, oi), _mm256_add_ps(ei, orr));
        storeComplex8(z + 2 * (h - k - 7), reverse8(_mm256_add_ps(er, oi)), reverse8(_mm256_sub_ps(orr, ei)));
        if (k == last)
            break;
    }
}
#else
// Without the vector unit (never selected: hasAVX2FMASupport is false) the scalar steps stand in.
void splitPairsVector(const float* z, float* re, float* im, const float* wr, const float* wi, std::size_t h)
{
    splitPairsScalar(z, re, im, wr, wi, h, 1, h / 2);
}

void mergePairsVector(const float* re, const float* im, float* z, const float* wr, const float* wi, std::size_t h)
{
    mergePairsScalar(re, im, z, wr, wi, h, 1, h / 2);
}
#endif

// Every pair (k, H-k) of an n-point real transform for k in [1, H/2]: the vector step where it
// applies (H >= 32), the scalar step for the rest. a, b, c are the step's arrays.
template <typename A, typename B, typename C>
void forEachPair(const float* twiddles, std::size_t n, void (*vector)(A, B, C, const float*, const float*, std::size_t),
                 void (*scalar)(A, B, C, const float*, const float*, std::size_t, std::size_t, std::size_t), A a, B b,
                 C c)
{
    const std::size_t h = n / 2;
    const float* wr = twiddles;
    const float* wi = twiddles + n / 4 + 1;
    if (h < 2)
        return;
    std::size_t begin = 1;
    if (hasAVX2FMASupport && h >= 32) {
        vector(a, b, c, wr, wi, h);
        begin = h / 2;
    }
    scalar(a, b, c, wr, wi, h, begin, h / 2 + 1);
}

// cos and -sin of 2 pi k / n for k = 0 .. n/4, the cosines first.
float* makeTwiddles(std::size_t n)
{
    const std::size_t count = n / 4 + 1;
    float* t = allocateAlignedFloats(2 * count);
    for (std::size_t k = 0; k < count; ++k) {
        const double angle = 2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n);
        t[k] = static_cast<float>(std::cos(angle));
        t[count + k] = static_cast<float>(-std::sin(angle));
    }
    return t;
}

} // namespace

ForwardFft::ForwardFft(std::size_t n) : size_(n), log2Size_(checkedLog2(n))
{
    if (n < 2)
        throw std::invalid_argument("FFT size must be a power of two");
    // scratchA: N input samples (copy of an unaligned input); scratchB: N/2 complex outputs.
    plan_ = std::make_unique<detail::Plan>(n, n);
    plan_->twiddles = makeTwiddles(n);
    const int half = static_cast<int>(n / 2);
    auto* in = reinterpret_cast<fftwf_complex*>(plan_->scratchA);
    auto* out = reinterpret_cast<fftwf_complex*>(plan_->scratchB);
    std::lock_guard<std::mutex> lock(detail::plannerMutex());
    plan_->aligned = fftwf_plan_dft_1d(half, in, out, FFTW_FORWARD, detail::plannerFlags(half) | FFTW_PRESERVE_INPUT);
    requirePlan(plan_->aligned);
}

ForwardFft::~ForwardFft() = default;
ForwardFft::ForwardFft(ForwardFft&&) noexcept = default;
ForwardFft& ForwardFft::operator=(ForwardFft&&) noexcept = default;

void ForwardFft::process(Channel input, const ComplexBuffer& output) const
{
    process(input.data(), output.data());
}

void ForwardFft::process(const float* input, const SplitComplex& output) const
{
    const float* source = input;
    if (!detail::hasPlanAlignment(input)) {
        std::memcpy(plan_->scratchA, input, size_ * sizeof(float));
        source = plan_->scratchA;
    }
    float* z = plan_->scratchB;
    fftwf_execute_dft(plan_->aligned, reinterpret_cast<fftwf_complex*>(const_cast<float*>(source)),
                      reinterpret_cast<fftwf_complex*>(z));
    float* re = output.realp;
    float* im = output.imagp;
    // DC and Nyquist: 2 X[0] = 2 (Re Z0 + Im Z0), 2 X[H] = 2 (Re Z0 - Im Z0).
    re[0] = 2.0f * (z[0] + z[1]);
    im[0] = 2.0f * (z[0] - z[1]);
    forEachPair(plan_->twiddles, size_, splitPairsVector, splitPairsScalar, static_cast<const float*>(z), re, im);
}

InverseFft::InverseFft(std::size_t n) : size_(n), log2Size_(checkedLog2(n))
{
    if (n < 2)
        throw std::invalid_argument("FFT size must be a power of two");
    // scratchA: N/2 complex inputs (destroyed by the transform); scratchB: N outputs for an
    // unaligned caller.
    plan_ = std::make_unique<detail::Plan>(n, n);
    plan_->twiddles = makeTwiddles(n);
    const int half = static_cast<int>(n / 2);
    auto* in = reinterpret_cast<fftwf_complex*>(plan_->scratchA);
    auto* out = reinterpret_cast<fftwf_complex*>(plan_->scratchB);
    std::lock_guard<std::mutex> lock(detail::plannerMutex());
    plan_->aligned = fftwf_plan_dft_1d(half, in, out, FFTW_BACKWARD, detail::plannerFlags(half) | FFTW_DESTROY_INPUT);
    requirePlan(plan_->aligned);
}

InverseFft::~InverseFft() = default;
InverseFft::InverseFft(InverseFft&&) noexcept = default;
InverseFft& InverseFft::operator=(InverseFft&&) noexcept = default;

void InverseFft::process(const ComplexBuffer& input, Channel output) const
{
    process(input.data(), output.data());
}

void InverseFft::process(const SplitComplex& input, float* output) const
{
    const float* re = input.realp;
    const float* im = input.imagp;
    float* z = plan_->scratchA;
    // Z[0] = (DC + Nyquist) + i (DC - Nyquist).
    z[0] = re[0] + im[0];
    z[1] = re[0] - im[0];
    forEachPair(plan_->twiddles, size_, mergePairsVector, mergePairsScalar, re, im, z);
    auto* in = reinterpret_cast<fftwf_complex*>(z);
    if (detail::hasPlanAlignment(output)) {
        fftwf_execute_dft(plan_->aligned, in, reinterpret_cast<fftwf_complex*>(output));
    } else {
        fftwf_execute_dft(plan_->aligned, in, reinterpret_cast<fftwf_complex*>(plan_->scratchB));
        std::memcpy(output, plan_->scratchB, size_ * sizeof(float));
    }
}

// Complex sub-FFTs on split arrays ---------------------------------------------------------------

DecimatedFft::DecimatedFft(std::size_t totalSize, std::size_t parts, bool inverse)
    : totalSize_(totalSize), parts_(parts), sliceSize_(parts == 0 ? 0 : totalSize / parts),
      log2SliceSize_(0), inverse_(inverse)
{
    if (parts == 0 || totalSize % parts != 0)
        throw std::invalid_argument("FFT size must be a multiple of the number of parts");
    log2SliceSize_ = checkedLog2(sliceSize_);
    const int size = static_cast<int>(sliceSize_);
    // Out of place into a scratch pair, then copied back: measured 3 to 5 times faster than
    // FFTW's in-place split transforms, which transpose through buffers. FFTW's new-array
    // execution of a split plan also requires the planning distance between real and imaginary
    // arrays: the input side is planned for the layout of ComplexBuffer(totalSize)
    // (imag = real + totalSize); slices of other layouts are first copied into that layout.
    plan_ = std::make_unique<detail::Plan>(2 * totalSize_ + 2, 2 * sliceSize_);
    float* re = plan_->scratchA;
    float* im = plan_->scratchA + totalSize_;
    float* reOdd = re + 1; // off the SIMD alignment, for the unaligned plan
    float* imOdd = im + 1;
    float* outRe = plan_->scratchB;
    float* outIm = plan_->scratchB + sliceSize_;
    fftw_iodim dim{size, 1, 1};
    std::lock_guard<std::mutex> lock(detail::plannerMutex());
    // FFTW's split DFT is forward only; the inverse is the forward one with real and imaginary
    // parts exchanged on input and output.
    if (!inverse) {
        plan_->aligned =
            fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, outRe, outIm, detail::splitPlannerFlags(size));
        plan_->unaligned = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, reOdd, imOdd, outRe, outIm,
                                                     FFTW_ESTIMATE | FFTW_UNALIGNED);
    } else {
        plan_->aligned =
            fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, im, re, outIm, outRe, detail::splitPlannerFlags(size));
        plan_->unaligned = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, imOdd, reOdd, outIm, outRe,
                                                     FFTW_ESTIMATE | FFTW_UNALIGNED);
    }
    requirePlan(plan_->aligned);
    requirePlan(plan_->unaligned);
}

DecimatedFft::~DecimatedFft() = default;
DecimatedFft::DecimatedFft(DecimatedFft&&) noexcept = default;
DecimatedFft& DecimatedFft::operator=(DecimatedFft&&) noexcept = default;

void DecimatedFft::run(const ComplexBuffer& buffer, std::size_t part) const
{
    float* re = buffer.real() + part * sliceSize_;
    float* im = buffer.imag() + part * sliceSize_;
    float* inRe = re;
    float* inIm = im;
    if (im - re != static_cast<std::ptrdiff_t>(totalSize_)) {
        inRe = plan_->scratchA;
        inIm = plan_->scratchA + totalSize_;
        std::memcpy(inRe, re, sliceSize_ * sizeof(float));
        std::memcpy(inIm, im, sliceSize_ * sizeof(float));
    }
    float* outRe = plan_->scratchB;
    float* outIm = plan_->scratchB + sliceSize_;
    const bool aligned = detail::hasPlanAlignment(inRe) && detail::hasPlanAlignment(inIm);
    fftwf_plan plan = aligned ? plan_->aligned : plan_->unaligned;
    if (inverse_)
        fftwf_execute_split_dft(plan, inIm, inRe, outIm, outRe);
    else
        fftwf_execute_split_dft(plan, inRe, inIm, outRe, outIm);
    std::memcpy(re, outRe, sliceSize_ * sizeof(float));
    std::memcpy(im, outIm, sliceSize_ * sizeof(float));
}

void DecimatedFft::pack(Channel channel, const ComplexBuffer& buffer, std::size_t count, std::size_t sourceOffset,
                        std::size_t destinationOffset)
{
    std::memcpy(buffer.real() + destinationOffset, channel.data() + sourceOffset, count * sizeof(float));
}

void DecimatedFft::unpack(const ComplexBuffer& buffer, Channel channel, std::size_t count, std::size_t sourceOffset,
                          std::size_t destinationOffset)
{
    std::memcpy(channel.data() + destinationOffset, buffer.real() + sourceOffset, count * sizeof(float));
}

void DecimatedForwardFft::process(const ComplexBuffer& buffer) const
{
    for (std::size_t part = 0; part < numParts(); ++part)
        run(buffer, part);
}

void DecimatedInverseFft::process(const ComplexBuffer& buffer) const
{
    for (std::size_t part = 0; part < numParts(); ++part)
        run(buffer, part);
}

} // namespace quolt::pexa::fft
