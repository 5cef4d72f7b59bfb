/*
 * Splits each IR between two ConvolutionMatrix levels when that needs fewer partition products per
 * sample; otherwise it wraps a single matrix. process() runs the first level on every block, then
 * copies the inputs into whichever half of the double-buffered staging is collecting this period.
 * It also lets the second level do one step of work on the period collected before, and adds to
 * the outputs the matching block of what the second level made in the previous period. step_ and
 * parity_ are shared by these steps; parity_ flips when step_ wraps at kRatio. As a result, a
 * period's input is transformed and summed during the next period and heard in the one after.
 */
#include "pexa/convolution/LeveledMatrix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "pexa/convolution/ModeEvaluator.h"

namespace quolt::pexa::convolution {

namespace {

// Partition products per sample (bins per sample, about one per partition) of one convolution.
int partitionsPerSample(int blockSize, int capacity, Mode requested)
{
    const auto parts = [](int length, int size) { return (length + size - 1) / size; };
    const int b = blockSize;
    switch (ModeEvaluator().evaluateMode(requested, blockSize, capacity)) {
    case Mode::NonUniform8:
        // Counts the head's 16 (or, below, 64) partitions of B samples plus the tail's partitions
        // of 8B (or 32B) samples.
        return 16 + parts(capacity - 16 * b, 8 * b);
    case Mode::NonUniform32:
        return 64 + parts(capacity - 64 * b, 32 * b);
    default:
        // Uniform: one partition per B samples. 3456 samples at B = 128 give 27.
        return parts(capacity, b);
    }
}

} // namespace

int LeveledMatrix::split(int blockSize, int capacity, Mode requested)
{
    // The first level takes 2 * kRatio blocks, that is 2Q samples, which equals the second level's
    // delay.
    const int s = 2 * kRatio * blockSize;
    if (capacity <= s)
        return 0;
    // Example with Uniform mode, B = 128 and capacity 3456: s = 1024, and the rest, 2432 samples
    // at Q = 512, needs 5 partitions, so two = 13. That is below 27, so the split is 1024.
    const int two = s / blockSize + partitionsPerSample(kRatio * blockSize, capacity - s, requested);
    return two < partitionsPerSample(blockSize, capacity, requested) ? s : 0;
}

LeveledMatrix::Prepared LeveledMatrix::prepare(int blockSize, int capacity, Mode requested, Channel ir)
{
    const int s = split(blockSize, capacity, requested);
    // One level: a single set of spectra for the whole IR, and rest is null.
    if (s == 0)
        return {std::make_shared<const PreparedIr>(blockSize, capacity, requested, ir), nullptr};
    // An IR shorter than S gives an empty rest, which is still prepared for the second level's
    // sizes.
    const std::size_t head = std::min(ir.size(), static_cast<std::size_t>(s));
    return {std::make_shared<const PreparedIr>(blockSize, s, Mode::Uniform, Channel(ir.data(), head)),
            std::make_shared<const PreparedIr>(kRatio * blockSize, capacity - s, requested,
                                               Channel(ir.data() + head, ir.size() - head))};
}

LeveledMatrix::LeveledMatrix(int blockSize, int capacity, Mode requested, int crossfadeLength, int inputCount,
                             int outputCount, int firstStep)
    : blockSize_(blockSize), capacity_(capacity), split_(split(blockSize, capacity, requested)), firstStep_(firstStep)
{
    if (split_ == 0) {
        first_ = std::make_unique<ConvolutionMatrix>(blockSize, capacity, requested, crossfadeLength, inputCount,
                                                     outputCount);
        return;
    }
    // Step firstStep transforms the inputs and the next outputCount steps make one output each, so
    // all of them must fall within steps 0 .. kRatio - 1. With outputCount 2, firstStep may be 0
    // or 1.
    if (firstStep < 0 || firstStep + outputCount >= kRatio)
        throw std::invalid_argument("The second level's steps must fit into one period");
    first_ = std::make_unique<ConvolutionMatrix>(blockSize, split_, Mode::Uniform, crossfadeLength, inputCount,
                                                 outputCount);
    const int q = kRatio * blockSize;
    rest_ = std::make_unique<ConvolutionMatrix>(q, capacity - split_, requested, crossfadeLength, inputCount,
                                                outputCount);
    const std::size_t period = static_cast<std::size_t>(q);
    // Two of each buffer: one collects or makes while the other, filled in the period before, is
    // read. The pointer arrays are built here so that process() never allocates.
    for (int p = 0; p < 2; ++p) {
        staging_[p].assign(period * static_cast<std::size_t>(inputCount), 0.0f);
        made_[p].assign(period * static_cast<std::size_t>(outputCount), 0.0f);
        for (int k = 0; k < inputCount; ++k)
            stagedInputs_[p].push_back(staging_[p].data() + period * static_cast<std::size_t>(k));
        for (int m = 0; m < outputCount; ++m)
            madeOutputs_[p].push_back(made_[p].data() + period * static_cast<std::size_t>(m));
    }
}

LeveledMatrix::~LeveledMatrix() = default;

void LeveledMatrix::process(const float* const* inputs, float* const* outputs)
{
    // The first level overwrites the outputs; the second level's share is added below.
    first_->process(inputs, outputs);
    if (!rest_)
        return;
    const std::size_t b = static_cast<std::size_t>(blockSize_);
    const std::size_t at = b * static_cast<std::size_t>(step_);
    const int collecting = parity_;
    const int previous = 1 - parity_;
    const std::size_t period = b * kRatio;
    for (std::size_t k = 0; k < stagedInputs_[collecting].size(); ++k)
        std::copy_n(inputs[k], b, staging_[collecting].data() + period * k + at);
    // The second level works on the period collected before this one...
    const int work = step_ - firstStep_;
    // At step firstStep the second level takes the previous period's Q staged samples, which are
    // complete by then; the outputs it sums in the following steps go into made_[collecting].
    if (work == 0)
        rest_->advance(stagedInputs_[previous].data());
    else if (work > 0 && work <= rest_->getOutputCount())
        rest_->sumOutput(work - 1, madeOutputs_[collecting][static_cast<std::size_t>(work - 1)]);
    // ...and what it made in the last period is heard now.
    for (std::size_t m = 0; m < madeOutputs_[previous].size(); ++m) {
        const float* z = madeOutputs_[previous][m] + at;
        float* y = outputs[m];
        for (std::size_t i = 0; i < b; ++i)
            y[i] += z[i];
    }
    if (++step_ == kRatio) {
        step_ = 0;
        // The period that just collected becomes the one the second level works on and fills.
        parity_ = previous;
    }
}

void LeveledMatrix::setIr(int input, int output, Channel ir)
{
    if (!rest_) {
        first_->setIr(input, output, ir);
        return;
    }
    const std::size_t s = static_cast<std::size_t>(split_);
    first_->setIr(input, output, Channel(ir.data(), std::min(ir.size(), s)));
    // An IR shorter than S gives the second level an empty IR.
    rest_->setIr(input, output, Channel(ir.data() + std::min(ir.size(), s), ir.size() > s ? ir.size() - s : 0));
}

bool LeveledMatrix::setIr(int input, int output, std::shared_ptr<const PreparedIr> first,
                          std::shared_ptr<const PreparedIr> rest)
{
    // With one level only a null rest fits.
    if (!rest_)
        return !rest && first_->setIr(input, output, std::move(first));
    // Both sets are checked before either is handed over, so a rest that does not fit leaves the
    // first level unchanged.
    if (!first || !rest || first->blockSize() != blockSize_ || first->capacity() != split_ ||
        first->mode() != first_->getMode() || rest->blockSize() != rest_->getBlockSize() ||
        rest->capacity() != capacity_ - split_ || rest->mode() != rest_->getMode())
        return false;
    return first_->setIr(input, output, std::move(first)) && rest_->setIr(input, output, std::move(rest));
}

} // namespace quolt::pexa::convolution
