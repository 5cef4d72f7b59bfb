#pragma once

// Uniformly partitioned overlap-save convolution with a frequency-domain delay line.

#include <memory>
#include <optional>
#include <vector>

#include "pexa/convolution/Convolution.h"
#include "pexa/convolution/SpectrumHistory.h"
#include "pexa/fft/ComplexBuffer.h"
#include "pexa/fft/Fft.h"

namespace quolt::pexa::convolution {

// Bins stored per spectrum of the uniform convolver: the B bins of the packed real FFT of 2B
// samples (bin B of the Part's B + 1 is always zero and never multiplied), rounded up to whole
// cache lines, so that every partition starts aligned for the vector multiply-accumulate and
// the streams hold no padding lines from B = 16 on.
std::size_t headSpectrumBins(std::size_t blockSize);

// Transforms the window [previous block, current block] of 2*B samples. With a coupled count
// above 1, the first caller of each block computes the spectrum and the following callers of
// that block receive a copy; the callers must keep a fixed order within each block.
class UniformTransformer final : public IUniformTransformer {
public:
    UniformTransformer(int blockSize, int coupledCount);
    ~UniformTransformer() override;

    void process(Channel input, const fft::ComplexBuffer& output) override;
    int getBufferSize() const override { return blockSize_; }
    int getOverlapAndSaveSize() const override { return 2 * blockSize_; }

private:
    int blockSize_;
    int coupledCount_;
    int callCounter_ = 0;
    fft::ForwardFft forward_;
    float* window_;
    fft::ComplexBuffer cache_;
};

class UniformConvolver final : public IConvolver {
public:
    // Throws std::invalid_argument "FIRSize must be greater than 0" when firSize < 1.
    // A history of the right shape is shared (the coupled factory passes the one of the group's
    // first convolver); otherwise the convolver makes its own for coupledCount callers a block.
    UniformConvolver(int firSize, std::shared_ptr<IUniformTransformer> transformer,
                     std::optional<int> maxPartitions = std::nullopt,
                     std::shared_ptr<SpectrumHistory> history = nullptr, int coupledCount = 1);
    ~UniformConvolver() override;

    void setIr(Channel ir, int offset) override;
    // Audio thread. Writes min(output, input) samples; input and output may be the same array.
    void process(Channel input, Channel output) override;
    void process(Channel inOut) override { process(inOut, inOut); }
    void advance(Channel input) override;
    // Summed convolution: writes to output the sum of the sources' convolutions (their delay
    // lines, advanced for this block, times their IRs), in this convolver's accumulator with one
    // inverse transform. Sources have this convolver's block size and partition count; this
    // convolver's own IR and delay line are not used. Audio thread.
    void processSum(const UniformConvolver* const* sources, std::size_t count, Channel output);
    // Room for the terms of count sources. Allocates: not on the audio thread.
    void reserveSources(std::size_t count);

    // Uses spectra prepared elsewhere (partition k of the IR at parts[k], B bins each, in this
    // convolver's packed format) instead of its own; they must stay alive and unchanged while in
    // use. count is limited to the allocated partitions. Audio-thread safe.
    void useIrSpectra(const fft::SplitComplex* parts, int count);

    int getAllocatedPartitions() const { return allocatedPartitions_; }
    int getActivePartitions() const { return activePartitions_; }
    const std::shared_ptr<SpectrumHistory>& history() const { return history_; }

private:
    void convolve(const UniformConvolver* const* sources, std::size_t count, Channel output);

    std::shared_ptr<IUniformTransformer> transformer_;
    int blockSize_;
    std::optional<int> maxPartitions_;
    int allocatedPartitions_;
    int activePartitions_ = 0;
    float attenuation_;
    fft::ForwardFft forward_;
    fft::InverseFft inverse_;
    float* staging_;
    float* work_;
    float* result_;
    fft::ComplexBufferArray irSpectra_;
    std::shared_ptr<SpectrumHistory> history_;
    fft::ComplexBuffer accumulator_;
    std::vector<fft::SplitComplex> irParts_;
    std::vector<fft::SplitComplex> inputTerms_;
    std::vector<fft::SplitComplex> irTerms_;
};

} // namespace quolt::pexa::convolution
