#include "pexa/convolution/ConvolutionMatrix.h"

#include <algorithm>
#include <stdexcept>

#include "pexa/convolution/NonUniformConvolver.h"
#include "pexa/convolution/UniformConvolver.h"

namespace quolt::pexa::convolution {

ConvolutionMatrix::ConvolutionMatrix(int blockSize, int capacity, Mode requested, int crossfadeLength,
                                     int inputCount)
    : blockSize_(blockSize)
{
    if (inputCount < 1)
        throw std::invalid_argument("A convolution matrix needs an input");
    for (int k = 0; k < inputCount; ++k)
        inputs_.push_back(std::make_unique<CrossfadedManager>(blockSize, capacity, requested, crossfadeLength));
    const std::size_t n = static_cast<std::size_t>(inputCount);
    // The sums have the shape of every input's managers; their own IRs and delay lines stay unused.
    const Manager& shape = inputs_.front()->current();
    const int headLength = std::min(capacity, shape.getHeadLength());
    head_ = std::make_unique<UniformConvolver>(headLength, std::make_shared<UniformTransformer>(blockSize, 1));
    outgoingHead_ = std::make_unique<UniformConvolver>(headLength, std::make_shared<UniformTransformer>(blockSize, 1));
    head_->reserveSources(n);
    outgoingHead_->reserveSources(n);
    if (shape.tail() != nullptr) {
        const bool large = shape.getMode() == Mode::NonUniform32;
        const fft::DecimatorFactory decimators;
        auto transformer = std::make_shared<NonUniformSplitRadixTransformer>(blockSize, 1, large, decimators);
        tail_ = std::make_unique<NonUniformConvolver>(capacity - headLength, std::move(transformer), blockSize, large,
                                                      decimators);
        tail_->reserveSources(n);
    }
    heads_.resize(n);
    outgoingHeads_.resize(n);
    tails_.resize(n);
    incoming_.assign(static_cast<std::size_t>(blockSize), 0.0f);
    outgoing_.assign(static_cast<std::size_t>(blockSize), 0.0f);
}

ConvolutionMatrix::~ConvolutionMatrix() = default;

void ConvolutionMatrix::setIr(int input, Channel ir)
{
    inputs_[static_cast<std::size_t>(input)]->setIr(ir);
}

bool ConvolutionMatrix::setIr(int input, std::shared_ptr<const PreparedIr> ir)
{
    return inputs_[static_cast<std::size_t>(input)]->setIr(std::move(ir));
}

void ConvolutionMatrix::process(const float* const* inputs, Channel output)
{
    const std::size_t b = static_cast<std::size_t>(blockSize_);
    bool midFade = false;
    for (const auto& input : inputs_)
        midFade = midFade || input->isMidFade();
    const CrossfadedManager* fader = nullptr;
    int phase = 0;
    for (std::size_t k = 0; k < inputs_.size(); ++k) {
        CrossfadedManager& input = *inputs_[k];
        const bool fading = input.beginBlock(!midFade);
        phase = input.advanceInputs(Channel(const_cast<float*>(inputs[k]), b));
        heads_[k] = input.current().head();
        outgoingHeads_[k] = fading ? input.previous().head() : heads_[k];
        tails_[k] = input.current().tail();
        if (fading)
            fader = &input;
    }
    const std::size_t n = std::min(output.size(), b);
    if (fader == nullptr) {
        head_->processSum(heads_.data(), heads_.size(), Channel(output.data(), n));
    } else {
        // Every fading input started in the same block: one set of gains serves them all.
        head_->processSum(heads_.data(), heads_.size(), Channel(incoming_.data(), b));
        outgoingHead_->processSum(outgoingHeads_.data(), outgoingHeads_.size(), Channel(outgoing_.data(), b));
        const float* in = fader->fadeInGains();
        const float* out = fader->fadeOutGains();
        float* y = output.data();
        for (std::size_t i = 0; i < n; ++i)
            y[i] = in[i] * incoming_[i] + out[i] * outgoing_[i];
    }
    if (tail_)
        tail_->processSum(phase, tails_.data(), tails_.size(), Channel(output.data(), n));
    for (auto& input : inputs_)
        input->endBlock();
}

} // namespace quolt::pexa::convolution
