#pragma once

// Non-uniformly partitioned tail with time-distributed transforms: partitions of P = 8*B (or
// 32*B, "large") samples whose FFTs of size M = 2*P are cut into radix-4 stages and 4*B-point
// sub-FFTs, so that every callback of a cycle of 8 (32) callbacks does about the same work.
// The tail's output for an input block appears 2*P samples later; the manager convolves the
// first 2*P IR samples uniformly, so the sum has no latency.

#include <memory>
#include <utility>
#include <vector>

#include "pexa/convolution/Convolution.h"
#include "pexa/convolution/SpectrumHistory.h"
#include "pexa/fft/ComplexBuffer.h"
#include "pexa/fft/Decimator.h"
#include "pexa/fft/Fft.h"

namespace quolt::pexa::convolution {

// How one segment of the decimated M-point spectrum (the sub-FFT slices, 4 or 16 of S bins) mirrors
// for real signals: X[M - k] = conj(X[k]) puts the bins of segment g at the positions -j mod S
// (or S - 1 - j when reversed) of segment partner, which may be g itself.
struct SegmentMirror {
    std::size_t partner = 0;
    bool reversed = false;
};
std::vector<SegmentMirror> segmentMirrors(bool large, std::size_t segmentSize);

// Collects P input samples over one cycle (zero-padded to M), runs the first decimation stage in
// the second half of that cycle and the second stage (large only) and the sub-FFTs over the next
// cycle (segments that mirror an earlier one are left untransformed: the convolvers never read
// them). With a coupled count above 1, later callers of a block get the same phase and spectrum
// without any work; callers keep a fixed order within each block.
class NonUniformSplitRadixTransformer final : public INonUniformTransformer {
public:
    NonUniformSplitRadixTransformer(int blockSize, int coupledCount, bool large,
                                    const fft::IDecimatorFactory& decimatorFactory = fft::DecimatorFactory());

    std::pair<int, const fft::ComplexBuffer*> process(Channel input) override;
    void reset() override { callCounter_ = 0; }

private:
    int phases_;
    int blockSize_;
    int partitionSize_;
    int fftSize_;
    int coupledCount_;
    int callCounter_ = 0;
    int phase_ = 0;
    bool large_;
    unsigned unusedSegments_ = 0; // bit g: segment g is not transformed
    fft::ComplexBuffer filling_;
    fft::ComplexBuffer previous_;
    std::unique_ptr<fft::IDecimator> firstStage_;
    std::unique_ptr<fft::IDecimator> secondStage_;
    fft::DecimatedForwardFft subFft_;
};

// Brings one IR partition (P samples zero-padded to M, in the real parts) into the decimated bin
// order of the input spectra: first stage, second stage (large only), then every sub-FFT.
class NonUniformPartitionTransform {
public:
    NonUniformPartitionTransform(int blockSize, bool large, const fft::IDecimatorFactory& decimatorFactory);
    void transform(fft::ComplexBuffer& spectrum) const;

private:
    bool large_;
    std::unique_ptr<fft::IDecimator> firstStage_;
    std::unique_ptr<fft::IDecimator> secondStage_;
    fft::DecimatedForwardFft subForward_;
};

class NonUniformConvolver final : public INonUniformConvolver {
public:
    // The history is shared as with UniformConvolver.
    NonUniformConvolver(int firSize, std::shared_ptr<INonUniformTransformer> transformer, int blockSize, bool large,
                        const fft::IDecimatorFactory& decimatorFactory,
                        std::shared_ptr<SpectrumHistory> history = nullptr, int coupledCount = 1);

    // IR samples from offset on; the manager passes the head length.
    void setIr(Channel ir, int offset) override;
    // Audio thread. Adds the tail's contribution to output; input and output must not overlap.
    void process(Channel input, Channel output) override;
    // What process() does before convolving: transforms the block and keeps the delay line.
    // Returns the block's phase. Audio thread.
    int advanceInput(Channel input);
    // Summed convolution: adds to output the sum of the sources' contributions (their delay
    // lines, advanced for this block by advanceInput(), which returned phase, times their IRs),
    // computed in this convolver's accumulator with one inverse transform. Sources have this
    // convolver's block size, mode and partition count; this convolver's own IR and delay line
    // are not used. Audio thread.
    void processSum(int phase, const NonUniformConvolver* const* sources, std::size_t count, Channel output);
    // Room for the terms of count sources. Allocates: not on the audio thread.
    void reserveSources(std::size_t count);
    int getNumPhases() const override { return phases_; }

    // Uses spectra prepared elsewhere (one item per partition, M bins in this convolver's decimated
    // order, one chunk per phase); they must stay alive and unchanged while in use. Spectra of
    // another chunk size leave the tail silent. Audio-thread safe.
    void useIrSpectra(ChunkedView spectra);
    int getAllocatedPartitions() const { return allocatedPartitions_; }
    const std::shared_ptr<SpectrumHistory>& history() const { return history_; }

private:
    void convolveInto(int phase, Channel output);
    void convolve(int phase);
    void convolveLarge(int phase);
    // Chunk chunk (its first count bins) of every active partition into the accumulator.
    void accumulate(std::size_t chunk, std::size_t count);
    void conjugateSegment(std::size_t from, std::size_t to, std::size_t count);
    void mirrorConjugate(std::size_t to, std::size_t from, std::size_t begin, std::size_t end, std::size_t last);
    void applyOutput(Channel output, int phase);

    std::shared_ptr<INonUniformTransformer> transformer_;
    int blockSize_;
    bool large_;
    int phases_;
    int parts_;
    int partitionSize_;
    int fftSize_;
    int allocatedPartitions_;
    int activePartitions_ = 0;
    // Whole cycles begun without partitions (an idle manager of a cross-faded pair); from
    // kCyclesUntilSilent on the state is all zeros and only the delay line is kept up.
    static constexpr int kCyclesUntilSilent = 3;
    int silentCycles_ = 0;
    float outputScale_;
    std::vector<float> staging_;
    std::size_t chunkBins_;
    ChunkedSpectra irSpectra_;
    ChunkedView irView_;
    fft::ComplexBuffer transformed_;
    std::shared_ptr<SpectrumHistory> history_;
    fft::ComplexBuffer accumulator_;
    fft::ComplexBuffer previousAccumulator_;
    std::vector<float> tail_;
    std::unique_ptr<fft::IDecimator> firstStage_;
    std::unique_ptr<fft::IDecimator> secondStage_;
    NonUniformPartitionTransform partitionTransform_;
    fft::DecimatedInverseFft subInverse_;
    std::vector<fft::SplitComplex> irTerms_;
    std::vector<fft::SplitComplex> inputTerms_;
    std::vector<SegmentMirror> mirrors_;
    // The convolvers whose terms the block's accumulation reads (this one outside processSum).
    const NonUniformConvolver* const* sources_ = nullptr;
    std::size_t sourceCount_ = 0;
};

} // namespace quolt::pexa::convolution
