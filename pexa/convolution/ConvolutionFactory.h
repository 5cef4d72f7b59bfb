#pragma once

// Factories of convolvers. ConvolutionFactory gives every convolver its own transformer;
// CoupledConvolutionFactory hands one transformer and one input history of each kind to all
// convolvers it creates, so that several convolvers of one input stream (processed in a fixed
// order every block, all of the same size) share the input transforms and delay lines. Creation allocates and plans FFTs: never on the audio thread.

#include <memory>
#include <optional>

#include "pexa/convolution/Convolution.h"
#include "pexa/convolution/SpectrumHistory.h"
#include "pexa/fft/Decimator.h"

namespace quolt::pexa::convolution {

class ConvolutionFactory final : public IConvolutionFactory {
public:
    std::unique_ptr<IConvolver> createUniformConvolver(int blockSize, int firSize,
                                                       std::optional<int> maxPartitions = std::nullopt) override;
    std::unique_ptr<INonUniformConvolver> createNonUniform8Convolver(int blockSize, int firSize) override;
    std::unique_ptr<INonUniformConvolver> createNonUniform32Convolver(int blockSize, int firSize) override;
    std::unique_ptr<IModeEvaluator> createModeEvaluator() override;

private:
    fft::DecimatorFactory decimatorFactory_;
};

class CoupledConvolutionFactory final : public IConvolutionFactory {
public:
    CoupledConvolutionFactory(int blockSize, int coupledCount, std::optional<int> maxPartitions = std::nullopt);

    // Throw BufferSizeMismatch for another block size; createUniformConvolver throws
    // MaxPartitionsMismatch when both the call and the factory carry different partition limits.
    std::unique_ptr<IConvolver> createUniformConvolver(int blockSize, int firSize,
                                                       std::optional<int> maxPartitions = std::nullopt) override;
    std::unique_ptr<INonUniformConvolver> createNonUniform8Convolver(int blockSize, int firSize) override;
    std::unique_ptr<INonUniformConvolver> createNonUniform32Convolver(int blockSize, int firSize) override;
    std::unique_ptr<IModeEvaluator> createModeEvaluator() override;

private:
    std::shared_ptr<INonUniformTransformer> nonUniformTransformer(bool large);
    std::unique_ptr<INonUniformConvolver> nonUniformConvolver(int firSize, bool large);

    int blockSize_;
    int coupledCount_;
    std::optional<int> maxPartitions_;
    fft::DecimatorFactory decimatorFactory_;
    std::shared_ptr<IUniformTransformer> uniformTransformer_;
    // Made on first request (at construction of the first convolver that needs them).
    std::shared_ptr<INonUniformTransformer> nonUniform8Transformer_;
    std::shared_ptr<INonUniformTransformer> nonUniform32Transformer_;
    std::shared_ptr<SpectrumHistory> uniformHistory_;
    std::shared_ptr<SpectrumHistory> nonUniform8History_;
    std::shared_ptr<SpectrumHistory> nonUniform32History_;
};

} // namespace quolt::pexa::convolution
