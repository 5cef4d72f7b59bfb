#pragma once

// Partitioned convolution: modes, interfaces, free helpers and exceptions.
//
// Contract of every convolver and manager: exact linear convolution at unity gain with no added
// latency (the output block for an input block comes out of the same call), for any
// power-of-two block size B fixed at construction. Construction allocates everything; process()
// and setIr() of the managers neither allocate nor lock and may run on the audio thread. An
// object belongs to one thread at a time (no locks, no atomics).

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "pexa/fft/ComplexBuffer.h"
#include "talm/AudioBuffer.h"

namespace quolt::pexa {

class BufferSizeMismatch : public std::runtime_error {
public:
    BufferSizeMismatch() : std::runtime_error("Buffer size mismatch") {}
};

class MaxPartitionsMismatch : public std::runtime_error {
public:
    MaxPartitionsMismatch() : std::runtime_error("Max partitions mismatch") {}
};

} // namespace quolt::pexa

namespace quolt::pexa::convolution {

using Channel = talm::AudioBuffer<float>::Channel;

// 1 uniform partitions only; 2 uniform head of 16*B plus a tail in partitions of 8*B;
// 3 head of 64*B plus a tail in partitions of 32*B; 4 automatic (the evaluator picks 1, 2 or 3).
enum class Mode { Uniform = 1, NonUniform8 = 2, NonUniform32 = 3, Automatic = 4 };

// The C interface's mode numbers 0..3; anything else falls back to automatic.
Mode modeFromConvolutionMode(int convolutionMode);

// 0 when firSize <= 0, else ceil(firSize / partSize).
int calculateNumPartitions(int partSize, int firSize);
// a mod b in 0 .. b-1, also for negative a.
int ringMod(int a, int b);
// 2 * n * (n when squared, else 1).
int getNumNonUniformPhases(int n, bool squared);

namespace offset {
int calculateNumCallbacksDelay(int n);         // 2 * n
int calculateNonUniform8FirOffset(int blockSize);  // 16 * B
int calculateNonUniform32FirOffset(int blockSize); // 64 * B
} // namespace offset

class IConvolver {
public:
    virtual ~IConvolver() = default;
    // Not for the audio thread while another thread processes; copies and transforms the IR.
    virtual void setIr(Channel ir, int offset) = 0;
    virtual void process(Channel input, Channel output) = 0;
    virtual void process(Channel inOut) = 0;
    // Keeps the input history up to date without computing an output (used where the output
    // would be discarded; the next process() is then exactly as if process() had been called).
    virtual void advance(Channel input) = 0;
};

class INonUniformConvolver {
public:
    virtual ~INonUniformConvolver() = default;
    virtual void setIr(Channel ir, int offset) = 0;
    // Adds the tail's contribution to output.
    virtual void process(Channel input, Channel output) = 0;
    virtual int getNumPhases() const = 0;
};

class IUniformTransformer {
public:
    virtual ~IUniformTransformer() = default;
    // Forward real FFT of the last two blocks into output (B+1 bins, packed format).
    virtual void process(Channel input, const fft::ComplexBuffer& output) = 0;
    virtual int getBufferSize() const = 0;
    virtual int getOverlapAndSaveSize() const = 0;
};

class INonUniformTransformer {
public:
    virtual ~INonUniformTransformer() = default;
    // The phase of this call and the spectrum of the previous cycle's input.
    virtual std::pair<int, const fft::ComplexBuffer*> process(Channel input) = 0;
    virtual void reset() = 0;
};

class IManager {
public:
    virtual ~IManager() = default;
    virtual void process(Channel input, Channel output) = 0;
    virtual void setIr(Channel ir) = 0;
};

class IModeEvaluator {
public:
    virtual ~IModeEvaluator() = default;
    virtual Mode evaluateMode(Mode requested, int blockSize, int irLength) const = 0;
};

class IConvolutionFactory {
public:
    virtual ~IConvolutionFactory() = default;
    virtual std::unique_ptr<IConvolver> createUniformConvolver(int blockSize, int firSize,
                                                               std::optional<int> maxPartitions = std::nullopt) = 0;
    virtual std::unique_ptr<INonUniformConvolver> createNonUniform8Convolver(int blockSize, int firSize) = 0;
    virtual std::unique_ptr<INonUniformConvolver> createNonUniform32Convolver(int blockSize, int firSize) = 0;
    virtual std::unique_ptr<IModeEvaluator> createModeEvaluator() = 0;
};

} // namespace quolt::pexa::convolution
