/*
 * Convolves each of inputCount inputs with one IR per output and sums by output. The cells are
 * CrossfadedManagers stored input-major, cell k * outputCount + m, with one coupled factory per
 * input. Each output has a Sum whose own convolvers run processSum over the head and tail
 * convolvers gathered from that output's column of cells. A block needs advance() first and then
 * exactly getOutputCount() calls of sumOutput(). The last of these ends the block in every cell,
 * so advance() for the next block must follow only after it. process() does both steps in order.
 */
#include "pexa/convolution/ConvolutionMatrix.h"

#include <algorithm>
#include <stdexcept>

#include "pexa/convolution/ConvolutionFactory.h"
#include "pexa/convolution/NonUniformConvolver.h"
#include "pexa/convolution/UniformConvolver.h"

namespace quolt::pexa::convolution {

ConvolutionMatrix::ConvolutionMatrix(int blockSize, int capacity, Mode requested, int crossfadeLength,
                                     int inputCount, int outputCount)
    : blockSize_(blockSize), inputCount_(inputCount)
{
    // Checked before anything is allocated.
    if (inputCount < 1 || outputCount < 1)
        throw std::invalid_argument("A convolution matrix needs an input and an output");
    for (int k = 0; k < inputCount; ++k) {
        // The cells of one input share its transforms and delay lines: two callers per cell.
        auto factory = std::make_shared<CoupledConvolutionFactory>(blockSize, 2 * outputCount);
        for (int m = 0; m < outputCount; ++m)
            cells_.push_back(
                std::make_unique<CrossfadedManager>(blockSize, capacity, requested, crossfadeLength, factory));
    }
    const std::size_t n = static_cast<std::size_t>(inputCount);
    // The sums have the shape of every cell's managers; their own IRs and delay lines stay unused.
    const Manager& shape = cells_.front()->current();
    // The sums never hold more taps than the capacity. Example: capacity 48000 and a head of 4096
    // leave a tail of 43904.
    const int headLength = std::min(capacity, shape.getHeadLength());
    const bool large = shape.getMode() == Mode::NonUniform32;
    const fft::DecimatorFactory decimators;
    sums_.resize(static_cast<std::size_t>(outputCount));
    for (Sum& sum : sums_) {
        sum.head = std::make_unique<UniformConvolver>(headLength, std::make_shared<UniformTransformer>(blockSize, 1));
        sum.outgoingHead =
            std::make_unique<UniformConvolver>(headLength, std::make_shared<UniformTransformer>(blockSize, 1));
        // Sized for one source per input here, at construction, rather than per block.
        sum.head->reserveSources(n);
        sum.outgoingHead->reserveSources(n);
        if (shape.tail() != nullptr) {
            auto transformer = std::make_shared<NonUniformSplitRadixTransformer>(blockSize, 1, large, decimators);
            sum.tail = std::make_unique<NonUniformConvolver>(capacity - headLength, std::move(transformer), blockSize,
                                                             large, decimators);
            sum.tail->reserveSources(n);
        }
        sum.heads.resize(n);
        sum.outgoingHeads.resize(n);
        sum.tails.resize(n);
    }
    // Scratch blocks used only by a sum that is crossfading.
    incoming_.assign(static_cast<std::size_t>(blockSize), 0.0f);
    outgoing_.assign(static_cast<std::size_t>(blockSize), 0.0f);
}

ConvolutionMatrix::~ConvolutionMatrix() = default;

void ConvolutionMatrix::setIr(int input, int output, Channel ir)
{
    cell(input, output).setIr(ir);
}

bool ConvolutionMatrix::setIr(int input, int output, std::shared_ptr<const PreparedIr> ir)
{
    return cell(input, output).setIr(std::move(ir));
}

void ConvolutionMatrix::process(const float* const* inputs, float* const* outputs)
{
    advance(inputs);
    for (int m = 0; m < getOutputCount(); ++m)
        sumOutput(m, outputs[m]);
}

void ConvolutionMatrix::advance(const float* const* inputs)
{
    const std::size_t b = static_cast<std::size_t>(blockSize_);
    bool midFade = false;
    for (const auto& c : cells_)
        midFade = midFade || c->isMidFade();
    for (Sum& sum : sums_)
        sum.fader = nullptr;
    // Every new IR is applied before any input moves on: setting one restarts the count of the
    // block's callers of its input's shared transformer.
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i]->beginBlock(!midFade))
            sums_[i % sums_.size()].fader = cells_[i].get();
    for (int k = 0; k < inputCount_; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        for (std::size_t m = 0; m < sums_.size(); ++m) {
            CrossfadedManager& c = cell(k, static_cast<int>(m));
            Sum& sum = sums_[m];
            const bool fading = c.isFading();
            // phase_ ends up holding the value from the last cell advanced. makeSum passes that
            // single phase to every tail sum.
            phase_ = c.advanceInputs(Channel(const_cast<float*>(inputs[k]), b));
            sum.heads[at] = c.current().head();
            // Without a fade the outgoing source is the current head.
            sum.outgoingHeads[at] = fading ? c.previous().head() : sum.heads[at];
            sum.tails[at] = c.current().tail();
        }
    }
    // Counts down in sumOutput; reaching zero ends the block.
    sumsToMake_ = getOutputCount();
}

void ConvolutionMatrix::sumOutput(int output, float* y)
{
    makeSum(sums_[static_cast<std::size_t>(output)], phase_, y);
    // After the last output of the block, every cell runs endBlock.
    if (--sumsToMake_ == 0)
        for (auto& c : cells_)
            c->endBlock();
}

void ConvolutionMatrix::makeSum(Sum& sum, int phase, float* output)
{
    const std::size_t b = static_cast<std::size_t>(blockSize_);
    const std::size_t n = sum.heads.size();
    if (sum.fader == nullptr) {
        // No crossfade: the head sum is written straight into output.
        sum.head->processSum(sum.heads.data(), n, Channel(output, b));
    } else {
        // Every fading cell started in the same block: one set of gains serves them all.
        sum.head->processSum(sum.heads.data(), n, Channel(incoming_.data(), b));
        sum.outgoingHead->processSum(sum.outgoingHeads.data(), n, Channel(outgoing_.data(), b));
        const float* in = sum.fader->fadeInGains();
        const float* out = sum.fader->fadeOutGains();
        for (std::size_t i = 0; i < b; ++i)
            output[i] = in[i] * incoming_[i] + out[i] * outgoing_[i];
    }
    // The tail sum runs after the head result is already in output.
    if (sum.tail)
        sum.tail->processSum(phase, sum.tails.data(), n, Channel(output, b));
}

} // namespace quolt::pexa::convolution
