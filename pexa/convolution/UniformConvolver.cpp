/*
 * Uniformly partitioned overlap-save convolution with B-sample partitions and 2*B-point FFTs.
 * UniformTransformer slides a 2*B window by one block per call and transforms it. UniformConvolver
 * keeps the forward spectra of its IR partitions and a SpectrumHistory of input spectra, which it
 * may share with coupled convolvers. Each block the newest input spectrum is paired with IR
 * partition 0, and each older one with the next partition. All the products are summed, one
 * inverse FFT is run, and the second half of the result becomes the output. processSum applies the
 * same sum over several sources' histories and IRs.
 */
#include "pexa/convolution/UniformConvolver.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "pexa/fft/AlignedMemory.h"
#include "pexa/fft/ComplexMath.h"

namespace quolt::pexa::convolution {

std::size_t headSpectrumBins(std::size_t blockSize)
{
    // Rounds B up to a multiple of 16, for example 100 to 112; 64 stays 64.
    return (blockSize + 15) / 16 * 16;
}

namespace {

// Copies min(input length, B) samples and zero-fills the rest of the B-sample destination.
void copyBlock(Channel input, float* destination, int blockSize)
{
    const std::size_t n = std::min<std::size_t>(input.size(), static_cast<std::size_t>(blockSize));
    // Skips the copy for an empty input, so its data pointer is never read.
    if (n > 0)
        std::memmove(destination, input.data(), n * sizeof(float));
    std::memset(destination + n, 0, (blockSize - n) * sizeof(float));
}

} // namespace

UniformTransformer::UniformTransformer(int blockSize, int coupledCount)
    : blockSize_(blockSize), coupledCount_(std::max(1, coupledCount)), forward_(2 * static_cast<std::size_t>(blockSize)),
      window_(fft::allocateAlignedFloats(2 * static_cast<std::size_t>(blockSize))), cache_(blockSize + 1)
{}

UniformTransformer::~UniformTransformer()
{
    fft::freeAlignedFloats(window_);
}

// Only the block's first coupled caller shifts the window and runs the FFT; later callers copy the
// first B real and imaginary values it cached. With a coupled count of 2, calls alternate between
// transforming and copying.
void UniformTransformer::process(Channel input, const fft::ComplexBuffer& output)
{
    if (callCounter_ != 0) {
        std::memcpy(output.real(), cache_.real(), blockSize_ * sizeof(float));
        std::memcpy(output.imag(), cache_.imag(), blockSize_ * sizeof(float));
    } else {
        // Moves the previous block into the first half, so the window holds the previous and
        // current blocks that overlap-save needs.
        std::memcpy(window_, window_ + blockSize_, blockSize_ * sizeof(float));
        copyBlock(input, window_ + blockSize_, blockSize_);
        forward_.process(window_, output.data());
        if (coupledCount_ > 1) {
            std::memcpy(cache_.real(), output.real(), blockSize_ * sizeof(float));
            std::memcpy(cache_.imag(), output.imag(), blockSize_ * sizeof(float));
        }
    }
    // The counter wraps at coupledCount_, which the constructor keeps at least 1.
    callCounter_ = (callCounter_ + 1) % coupledCount_;
}

// A null transformer gives B = 0, and the FFT sizes use max(B, 1) so that they are never zero.
UniformConvolver::UniformConvolver(int firSize, std::shared_ptr<IUniformTransformer> transformer,
                                   std::optional<int> maxPartitions, std::shared_ptr<SpectrumHistory> history,
                                   int coupledCount)
    : transformer_(std::move(transformer)), blockSize_(transformer_ ? transformer_->getBufferSize() : 0),
      maxPartitions_(maxPartitions),
      allocatedPartitions_(firSize < 1 ? 0 : calculateNumPartitions(blockSize_, firSize)),
      attenuation_(fft::getConvolutionAttenuation(2 * static_cast<std::size_t>(std::max(blockSize_, 1)))),
      forward_(2 * static_cast<std::size_t>(std::max(blockSize_, 1))),
      inverse_(2 * static_cast<std::size_t>(std::max(blockSize_, 1))), staging_(nullptr), work_(nullptr),
      result_(nullptr)
{
    if (firSize < 1)
        throw std::invalid_argument("FIRSize must be greater than 0");
    // Only a positive cap limits the partitions; zero or a negative value means no cap.
    if (maxPartitions_ && *maxPartitions_ > 0)
        allocatedPartitions_ = std::min(allocatedPartitions_, *maxPartitions_);
    const std::size_t b = static_cast<std::size_t>(blockSize_);
    const std::size_t parts = static_cast<std::size_t>(allocatedPartitions_);
    staging_ = fft::allocateAlignedFloats(parts * b);
    work_ = fft::allocateAlignedFloats(2 * b);
    result_ = fft::allocateAlignedFloats(2 * b);
    const std::size_t bins = headSpectrumBins(b);
    irSpectra_ = fft::ComplexBufferArray(parts, bins);
    // A shared history is used only if its shape matches exactly; otherwise this convolver keeps
    // its own delay line and stops sharing.
    if (history && history->hasShape(parts, 1, bins))
        history_ = std::move(history);
    else
        history_ = std::make_shared<SpectrumHistory>(parts, 1, bins, coupledCount);
    accumulator_ = fft::ComplexBuffer(bins);
    irParts_.resize(parts);
    inputTerms_.resize(parts);
    irTerms_.resize(parts);
    // The IR pointers start at this convolver's own spectra, and useIrSpectra may redirect them.
    for (std::size_t k = 0; k < parts; ++k)
        irParts_[k] = irSpectra_[k].data();
}

UniformConvolver::~UniformConvolver()
{
    fft::freeAlignedFloats(staging_);
    fft::freeAlignedFloats(work_);
    fft::freeAlignedFloats(result_);
}

void UniformConvolver::setIr(Channel ir, int offset)
{
    const std::size_t b = static_cast<std::size_t>(blockSize_);
    // A negative offset counts as 0, and the length is clamped to the range [0, 2^30].
    const long long available = static_cast<long long>(ir.size()) - std::max(offset, 0);
    const int length = static_cast<int>(std::clamp<long long>(available, 0, 1LL << 30));
    int active = std::min(allocatedPartitions_, calculateNumPartitions(blockSize_, length));
    if (maxPartitions_ && *maxPartitions_ > 0)
        active = std::min(active, *maxPartitions_);
    const std::size_t capacity = static_cast<std::size_t>(allocatedPartitions_) * b;
    std::memset(staging_, 0, capacity * sizeof(float));
    // At most allocatedPartitions * B samples are copied; the rest of the zeroed staging stays
    // silent.
    const std::size_t copied = std::min<std::size_t>(capacity, static_cast<std::size_t>(length));
    if (copied > 0)
        std::memcpy(staging_, ir.data() + std::max(offset, 0), copied * sizeof(float));
    for (int j = 0; j < active; ++j) {
        // Each partition is B IR samples zero-padded to 2*B, so the linear product fits the
        // circular FFT.
        std::memcpy(work_, staging_ + j * b, b * sizeof(float));
        std::memset(work_ + b, 0, b * sizeof(float));
        forward_.process(work_, irSpectra_[j].data());
        // Points back at the own spectra, undoing any earlier useIrSpectra.
        irParts_[j] = irSpectra_[j].data();
    }
    activePartitions_ = active;
}

void UniformConvolver::useIrSpectra(const fft::SplitComplex* parts, int count)
{
    // The spectra are referenced, not copied, so they must outlive their use. For example, a count
    // of 10 with 4 allocated partitions becomes 4.
    activePartitions_ = std::clamp(count, 0, allocatedPartitions_);
    for (int k = 0; k < activePartitions_; ++k)
        irParts_[k] = parts[k];
}

void UniformConvolver::advance(Channel input)
{
    if (allocatedPartitions_ == 0)
        return;
    // The history is advanced before the write, so the newest slot receives this block's spectrum,
    // and coupled followers read that same slot.
    if (history_->claim()) {
        history_->advance();
        transformer_->process(input, fft::ComplexBuffer(history_->at(0, history_->newest()), blockSize_));
    }
}

void UniformConvolver::process(Channel input, Channel output)
{
    if (allocatedPartitions_ == 0) {
        std::memset(output.data(), 0, output.size() * sizeof(float));
        return;
    }
    advance(input);
    const UniformConvolver* self = this;
    // Output is overwritten, not added to, and it is limited to the shorter of input and output.
    convolve(&self, 1, Channel(output.data(), std::min(input.size(), output.size())));
}

void UniformConvolver::reserveSources(std::size_t count)
{
    // Allocates room for count sources' terms, so it must not run on the audio thread.
    inputTerms_.resize(count * static_cast<std::size_t>(allocatedPartitions_));
    irTerms_.resize(inputTerms_.size());
}

void UniformConvolver::processSum(const UniformConvolver* const* sources, std::size_t count, Channel output)
{
    if (allocatedPartitions_ == 0) {
        std::memset(output.data(), 0, output.size() * sizeof(float));
        return;
    }
    // The count is capped by the reserved room. For example, 12 terms with 4 partitions allow 3
    // sources even if 5 are passed.
    convolve(sources, std::min(count, inputTerms_.size() / static_cast<std::size_t>(allocatedPartitions_)), output);
}

void UniformConvolver::convolve(const UniformConvolver* const* sources, std::size_t count, Channel output)
{
    // The newest input spectrum meets IR partition 0, older ones the later partitions.
    std::size_t terms = 0;
    // The terms of all sources are concatenated, so a single multiply-accumulate and a single
    // inverse FFT cover them all.
    for (std::size_t k = 0; k < count; ++k) {
        const UniformConvolver& source = *sources[k];
        source.history_->newest(0, source.activePartitions_, inputTerms_.data() + terms);
        std::copy_n(source.irParts_.begin(), source.activePartitions_, irTerms_.begin() + static_cast<long>(terms));
        terms += static_cast<std::size_t>(source.activePartitions_);
    }
    fft::multiplyTermsWithNyquist(accumulator_.data(), inputTerms_.data(), irTerms_.data(), terms, blockSize_);
    inverse_.process(accumulator_.data(), result_);
    // Only the second B samples are free of circular wrap-around; the first half is discarded.
    const float* second = result_ + blockSize_;
    float* out = output.data();
    const std::size_t n = std::min(output.size(), static_cast<std::size_t>(blockSize_));
    // The attenuation matches the 2*B FFT size.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = second[i] * attenuation_;
}

} // namespace quolt::pexa::convolution
