/*
 * Two factories. The plain one builds each convolver with its own transformer, each with a caller
 * count of 1. The coupled one chains the convolvers of one input: the first of each kind receives
 * a null history, the factory keeps the history that convolver reports, and every later convolver
 * of that kind receives the same pointer. It also passes coupledCount_ to transformers and
 * convolvers. The uniform transformer exists from construction. Each non-uniform transformer is
 * made on first request and then reused, so all convolvers of one kind share it. Every create call
 * checks the block size against the factory's before anything is built.
 */
#include "pexa/convolution/ConvolutionFactory.h"

#include "pexa/convolution/ModeEvaluator.h"
#include "pexa/convolution/NonUniformConvolver.h"
#include "pexa/convolution/UniformConvolver.h"

namespace quolt::pexa::convolution {

std::unique_ptr<IConvolver> ConvolutionFactory::createUniformConvolver(int blockSize, int firSize,
                                                                       std::optional<int> maxPartitions)
{
    // Caller count 1: the transformer serves this convolver alone.
    return std::make_unique<UniformConvolver>(firSize, std::make_shared<UniformTransformer>(blockSize, 1),
                                              maxPartitions);
}

std::unique_ptr<INonUniformConvolver> ConvolutionFactory::createNonUniform8Convolver(int blockSize, int firSize)
{
    // false selects the 8 * B partition size here and true the 32 * B one below; convolver and
    // transformer must get the same flag.
    auto transformer = std::make_shared<NonUniformSplitRadixTransformer>(blockSize, 1, false, decimatorFactory_);
    return std::make_unique<NonUniformConvolver>(firSize, std::move(transformer), blockSize, false,
                                                 decimatorFactory_);
}

std::unique_ptr<INonUniformConvolver> ConvolutionFactory::createNonUniform32Convolver(int blockSize, int firSize)
{
    auto transformer = std::make_shared<NonUniformSplitRadixTransformer>(blockSize, 1, true, decimatorFactory_);
    return std::make_unique<NonUniformConvolver>(firSize, std::move(transformer), blockSize, true, decimatorFactory_);
}

std::unique_ptr<IModeEvaluator> ConvolutionFactory::createModeEvaluator()
{
    return std::make_unique<ModeEvaluator>();
}

CoupledConvolutionFactory::CoupledConvolutionFactory(int blockSize, int coupledCount, std::optional<int> maxPartitions)
    : blockSize_(blockSize), coupledCount_(coupledCount), maxPartitions_(maxPartitions),
      // Only the block's first convolver transforms (into the shared history): no coupling needed.
      uniformTransformer_(std::make_shared<UniformTransformer>(blockSize, 1))
{}

std::unique_ptr<IConvolver> CoupledConvolutionFactory::createUniformConvolver(int blockSize, int firSize,
                                                                              std::optional<int> maxPartitions)
{
    if (blockSize != blockSize_)
        throw BufferSizeMismatch();
    // The call's limit wins when present, otherwise the factory's applies. Example: factory 8,
    // call none gives 8; call 8 gives 8; call 4 throws. With no factory limit, call 4 gives 4.
    if (maxPartitions && maxPartitions_ && *maxPartitions != *maxPartitions_)
        throw MaxPartitionsMismatch();
    auto convolver = std::make_unique<UniformConvolver>(firSize, uniformTransformer_,
                                                        maxPartitions ? maxPartitions : maxPartitions_,
                                                        uniformHistory_, coupledCount_);
    // The first convolver arrives with a null history; from here on every later one shares the
    // history it reports.
    uniformHistory_ = convolver->history();
    return convolver;
}

std::shared_ptr<INonUniformTransformer> CoupledConvolutionFactory::nonUniformTransformer(bool large)
{
    // A reference into the member, so a transformer made here is cached for later calls.
    auto& transformer = large ? nonUniform32Transformer_ : nonUniform8Transformer_;
    if (!transformer)
        transformer =
            std::make_shared<NonUniformSplitRadixTransformer>(blockSize_, coupledCount_, large, decimatorFactory_);
    return transformer;
}

std::unique_ptr<INonUniformConvolver> CoupledConvolutionFactory::createNonUniform8Convolver(int blockSize, int firSize)
{
    if (blockSize != blockSize_)
        throw BufferSizeMismatch();
    return nonUniformConvolver(firSize, false);
}

std::unique_ptr<INonUniformConvolver> CoupledConvolutionFactory::createNonUniform32Convolver(int blockSize,
                                                                                             int firSize)
{
    if (blockSize != blockSize_)
        throw BufferSizeMismatch();
    return nonUniformConvolver(firSize, true);
}

std::unique_ptr<INonUniformConvolver> CoupledConvolutionFactory::nonUniformConvolver(int firSize, bool large)
{
    // Same chaining as the uniform case, kept apart for each partition size because the two kinds
    // use different transformers.
    auto& history = large ? nonUniform32History_ : nonUniform8History_;
    auto convolver = std::make_unique<NonUniformConvolver>(firSize, nonUniformTransformer(large), blockSize_, large,
                                                           decimatorFactory_, history, coupledCount_);
    history = convolver->history();
    return convolver;
}

std::unique_ptr<IModeEvaluator> CoupledConvolutionFactory::createModeEvaluator()
{
    return std::make_unique<ModeEvaluator>();
}

} // namespace quolt::pexa::convolution
