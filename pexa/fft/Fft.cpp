#include "pexa/fft/Fft.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include <fftw3.h>

#include "pexa/fft/AlignedMemory.h"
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

// Forward real FFT ------------------------------------------------------------------------------

ForwardFft::ForwardFft(std::size_t n) : size_(n), log2Size_(checkedLog2(n))
{
    if (n < 2)
        throw std::invalid_argument("FFT size must be a power of two");
    // scratchA: N real input samples; scratchB: N/2 + 1 interleaved complex outputs.
    plan_ = std::make_unique<detail::Plan>(n, n + 2);
    const int size = static_cast<int>(n);
    auto* out = reinterpret_cast<fftwf_complex*>(plan_->scratchB);
    std::lock_guard<std::mutex> lock(detail::plannerMutex());
    plan_->aligned = fftwf_plan_dft_r2c_1d(size, plan_->scratchA, out, detail::plannerFlags(size) | FFTW_PRESERVE_INPUT);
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
    const std::size_t half = size_ / 2;
    const float* source = input;
    if (!detail::hasPlanAlignment(input)) {
        std::memcpy(plan_->scratchA, input, size_ * sizeof(float));
        source = plan_->scratchA;
    }
    const float* spectrum = plan_->scratchB;
    fftwf_execute_dft_r2c(plan_->aligned, const_cast<float*>(source),
                          reinterpret_cast<fftwf_complex*>(plan_->scratchB));
    float* re = output.realp;
    float* im = output.imagp;
    for (std::size_t k = 0; k < half; ++k) {
        re[k] = 2.0f * spectrum[2 * k];
        im[k] = 2.0f * spectrum[2 * k + 1];
    }
    im[0] = 2.0f * spectrum[2 * half];
}

// Inverse real FFT ------------------------------------------------------------------------------

InverseFft::InverseFft(std::size_t n) : size_(n), log2Size_(checkedLog2(n))
{
    if (n < 2)
        throw std::invalid_argument("FFT size must be a power of two");
    // scratchA: N/2 + 1 interleaved complex inputs (destroyed by c2r); scratchB: N real outputs.
    plan_ = std::make_unique<detail::Plan>(n + 2, n);
    const int size = static_cast<int>(n);
    auto* in = reinterpret_cast<fftwf_complex*>(plan_->scratchA);
    std::lock_guard<std::mutex> lock(detail::plannerMutex());
    plan_->aligned = fftwf_plan_dft_c2r_1d(size, in, plan_->scratchB, detail::plannerFlags(size) | FFTW_DESTROY_INPUT);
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
    const std::size_t half = size_ / 2;
    float* spectrum = plan_->scratchA;
    const float* re = input.realp;
    const float* im = input.imagp;
    for (std::size_t k = 0; k < half; ++k) {
        spectrum[2 * k] = re[k];
        spectrum[2 * k + 1] = im[k];
    }
    spectrum[1] = 0.0f;
    spectrum[2 * half] = im[0];
    spectrum[2 * half + 1] = 0.0f;
    auto* in = reinterpret_cast<fftwf_complex*>(spectrum);
    if (detail::hasPlanAlignment(output)) {
        fftwf_execute_dft_c2r(plan_->aligned, in, output);
    } else {
        fftwf_execute_dft_c2r(plan_->aligned, in, plan_->scratchB);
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
