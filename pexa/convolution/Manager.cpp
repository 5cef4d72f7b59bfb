/*
 * Builds a one-stream convolution from the factory: a head convolver over the first part of the IR
 * and, in the non-uniform modes, a tail convolver for the rest. PreparedIr precomputes the same
 * spectra so that managers can take them by reference. The mode is evaluated once from the
 * requested mode, block size and capacity, and the head length follows from it: the whole capacity
 * in Uniform mode, otherwise an offset that depends on the block size. Both setIr paths truncate
 * to the capacity and split at the head length. advance() and advanceInput() keep the convolvers'
 * input history without producing output.
 */
#include "pexa/convolution/Manager.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "pexa/convolution/ModeEvaluator.h"
#include "pexa/convolution/NonUniformConvolver.h"
#include "pexa/convolution/UniformConvolver.h"
#include "pexa/fft/Fft.h"

namespace quolt::pexa::convolution {
namespace {

void requireBlockSize(int blockSize)
{
    if (blockSize < 1 || (blockSize & (blockSize - 1)) != 0)
        throw std::invalid_argument("Block size must be a power of two");
}

int headLengthFor(Mode mode, int blockSize, int capacity)
{
    switch (mode) {
    case Mode::NonUniform8: return offset::calculateNonUniform8FirOffset(blockSize);
    case Mode::NonUniform32: return offset::calculateNonUniform32FirOffset(blockSize);
    // Uniform mode has no tail, so the head covers the whole capacity.
    default: return capacity;
    }
}

} // namespace

PreparedIr::PreparedIr(int blockSize, int capacity, Mode requested, Channel ir)
    : blockSize_(blockSize), capacity_(capacity), mode_(Mode::Uniform)
{
    requireBlockSize(blockSize);
    if (capacity < 1)
        throw std::invalid_argument("FIRSize must be greater than 0");
    // The mode is evaluated here just as the manager does it, so that the mode check in
    // Manager::setIr compares like with like.
    mode_ = ModeEvaluator().evaluateMode(requested, blockSize, capacity);
    const std::size_t b = static_cast<std::size_t>(blockSize);
    const int length = static_cast<int>(std::min<std::size_t>(ir.size(), static_cast<std::size_t>(capacity)));
    const int headLength = headLengthFor(mode_, blockSize, capacity);
    const int headSamples = std::min(length, headLength);
    // The partition count follows the IR's actual length, not the capacity, so a short IR has
    // fewer head spectra.
    const int headCount = calculateNumPartitions(blockSize, headSamples);
    head_ = fft::ComplexBufferArray(headCount, headSpectrumBins(b));
    fft::ForwardFft forward(2 * b);
    std::vector<float> work(2 * b);
    for (int j = 0; j < headCount; ++j) {
        std::fill(work.begin(), work.end(), 0.0f);
        // Each partition holds B samples zero-padded to a 2B transform; the last one may be
        // shorter. For example, j = 2 of a 300-sample head at B = 128 copies 44 samples.
        const std::size_t n = std::min<std::size_t>(b, static_cast<std::size_t>(headSamples) - j * b);
        std::copy_n(ir.data() + j * b, n, work.begin());
        forward.process(work.data(), head_[j].data());
        // headParts_ points into head_, which is neither resized nor moved after this loop.
        headParts_.push_back(head_[j].data());
    }
    // No tail spectra when the mode has no tail or the IR ends within the head.
    if (mode_ == Mode::Uniform || length <= headLength)
        return;
    const bool large = mode_ == Mode::NonUniform32;
    const std::size_t p = (large ? 32 : 8) * b;
    const int tailSamples = length - headLength;
    const int tailCount = calculateNumPartitions(static_cast<int>(p), tailSamples);
    const std::size_t phases = large ? 32 : 8;
    // Each tail spectrum of 2p bins is stored in 8 or 32 chunks of 2p / phases bins. With B = 128
    // and NonUniform8, p = 1024 and each chunk has 256 bins.
    tail_ = ChunkedSpectra(static_cast<std::size_t>(tailCount), phases, 2 * p / phases);
    NonUniformPartitionTransform transform(blockSize, large, fft::DecimatorFactory());
    fft::ComplexBuffer spectrum(2 * p);
    for (int i = 0; i < tailCount; ++i) {
        const std::size_t n = std::min<std::size_t>(p, static_cast<std::size_t>(tailSamples) - i * p);
        spectrum.clear();
        std::copy_n(ir.data() + headLength + i * p, n, spectrum.real());
        transform.transform(spectrum);
        tail_.store(static_cast<std::size_t>(i), spectrum, 0, phases);
    }
}

Manager::Manager(int blockSize, int capacity, Mode requested, std::shared_ptr<IConvolutionFactory> factory)
    : factory_(std::move(factory)), mode_(Mode::Uniform), capacity_(capacity), blockSize_(blockSize), headLength_(0)
{
    requireBlockSize(blockSize);
    if (!factory_)
        throw std::invalid_argument("Convolution factory missing");
    evaluator_ = factory_->createModeEvaluator();
    mode_ = evaluator_->evaluateMode(requested, blockSize, capacity);
    headLength_ = headLengthFor(mode_, blockSize, capacity);
    if (mode_ == Mode::NonUniform8)
        nonUniform_ = factory_->createNonUniform8Convolver(blockSize, capacity - headLength_);
    else if (mode_ == Mode::NonUniform32)
        nonUniform_ = factory_->createNonUniform32Convolver(blockSize, capacity - headLength_);
    // The head convolver holds only the head's partitions.
    uniform_ = factory_->createUniformConvolver(blockSize, std::min(capacity, headLength_));
    // These are null when the factory made other convolver types; setIr(PreparedIr) then returns
    // false, and head() and tail() return null.
    uniformImpl_ = dynamic_cast<UniformConvolver*>(uniform_.get());
    nonUniformImpl_ = dynamic_cast<NonUniformConvolver*>(nonUniform_.get());
    scratch_.assign(static_cast<std::size_t>(blockSize), 0.0f);
}

Manager::~Manager() = default;

void Manager::process(Channel input, Channel output)
{
    // The head writes the output first, and the tail runs on the same output after it.
    uniform_->process(input, output);
    if (nonUniform_)
        nonUniform_->process(input, output);
}

void Manager::advance(Channel input)
{
    uniform_->advance(input);
    if (nonUniform_) {
        // The tail's output goes to a cleared scratch buffer and is discarded; only its running
        // state matters here.
        std::fill(scratch_.begin(), scratch_.end(), 0.0f);
        nonUniform_->process(input, Channel(scratch_.data(), scratch_.size()));
    }
}

int Manager::advanceInput(Channel input)
{
    uniform_->advance(input);
    // Without this library's tail convolver the phase is 0.
    return nonUniformImpl_ ? nonUniformImpl_->advanceInput(input) : 0;
}

void Manager::setIr(Channel ir)
{
    const std::size_t length = std::min<std::size_t>(ir.size(), static_cast<std::size_t>(capacity_));
    const Channel truncated(ir.data(), length);
    if (nonUniform_)
        nonUniform_->setIr(truncated, headLength_);
    const std::size_t head = std::min<std::size_t>(length, static_cast<std::size_t>(headLength_));
    uniform_->setIr(Channel(ir.data(), head), 0);
}

bool Manager::setIr(const PreparedIr& ir)
{
    if (ir.blockSize() != blockSize_ || ir.capacity() != capacity_ || ir.mode() != mode_ || !uniformImpl_
        || (nonUniform_ && !nonUniformImpl_))
        return false;
    // The spectra are used in place and are not copied, so the PreparedIr must stay alive while
    // this manager uses them.
    uniformImpl_->useIrSpectra(ir.headParts().data(), static_cast<int>(ir.headParts().size()));
    if (nonUniformImpl_)
        nonUniformImpl_->useIrSpectra(ir.tail());
    return true;
}

} // namespace quolt::pexa::convolution
