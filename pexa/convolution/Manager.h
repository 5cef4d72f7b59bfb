#pragma once

// Zero-latency convolution of one input stream with one IR of up to L samples: a uniform head
// plus, in the non-uniform modes, a time-distributed tail.
//
// Threads: construct off the audio thread (allocates, plans FFTs). process() runs on the audio
// thread; setIr() copies and transforms the IR without allocating, so it may run on the audio
// thread between blocks (it costs about one FFT per partition) or on another thread serialised
// with process(). A PreparedIr moves that transform off the audio thread.

#include <memory>
#include <vector>

#include "pexa/convolution/ChunkedSpectra.h"
#include "pexa/convolution/Convolution.h"
#include "pexa/fft/ComplexBuffer.h"

namespace quolt::pexa::convolution {

class UniformConvolver;
class NonUniformConvolver;

// The partitioned spectra of one IR for managers of one (block size, capacity, requested mode),
// made once off the audio thread and shared, immutable, by any number of managers.
class PreparedIr {
public:
    // Transforms ir (truncated to the capacity). Allocates; never on the audio thread.
    PreparedIr(int blockSize, int capacity, Mode requested, Channel ir);

    int blockSize() const { return blockSize_; }
    int capacity() const { return capacity_; }
    Mode mode() const { return mode_; }
    const std::vector<fft::SplitComplex>& headParts() const { return headParts_; }
    ChunkedView tail() const { return tail_.view(); }

private:
    int blockSize_;
    int capacity_;
    Mode mode_;
    fft::ComplexBufferArray head_;
    ChunkedSpectra tail_;
    std::vector<fft::SplitComplex> headParts_;
};

class Manager final : public IManager {
public:
    // blockSize must be a power of two (std::invalid_argument otherwise); capacity >= 1.
    Manager(int blockSize, int capacity, Mode requested, std::shared_ptr<IConvolutionFactory> factory);
    ~Manager() override;

    // Audio thread. Exactly B samples per call; input and output must not overlap.
    void process(Channel input, Channel output) override;
    // Copies and transforms the IR; samples beyond the capacity are ignored.
    void setIr(Channel ir) override;
    // Uses prepared spectra, which must outlive their use here. Returns false (and changes
    // nothing) when they were made for another block size, capacity or mode. Audio-thread safe.
    bool setIr(const PreparedIr& ir);
    // Keeps the input history (and the tail's running state) exactly as process() would, but
    // skips the head's output computation. Audio thread.
    void advance(Channel input);
    // Only the input transforms and delay lines of process(), no convolution; returns the
    // tail's phase for the block (0 without a tail). Audio thread.
    int advanceInput(Channel input);

    // The head and tail convolvers (null when absent or not this library's own), for summed
    // convolution over several managers.
    const UniformConvolver* head() const { return uniformImpl_; }
    const NonUniformConvolver* tail() const { return nonUniformImpl_; }

    Mode getMode() const { return mode_; }
    int getBlockSize() const { return blockSize_; }
    int getCapacity() const { return capacity_; }
    // IR samples convolved by the head (the rest, up to the capacity, by the tail).
    int getHeadLength() const { return headLength_; }

private:
    std::shared_ptr<IConvolutionFactory> factory_;
    std::unique_ptr<IModeEvaluator> evaluator_;
    Mode mode_;
    int capacity_;
    int blockSize_;
    int headLength_;
    std::unique_ptr<IConvolver> uniform_;
    std::unique_ptr<INonUniformConvolver> nonUniform_;
    UniformConvolver* uniformImpl_ = nullptr;
    NonUniformConvolver* nonUniformImpl_ = nullptr;
    std::vector<float> scratch_;
};

} // namespace quolt::pexa::convolution
