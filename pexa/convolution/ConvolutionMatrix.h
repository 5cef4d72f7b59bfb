#pragma once

// Convolutions of N inputs into M outputs, output m the sum over the inputs k of input k
// convolved with its own replaceable IR (k, m), computed as one: each input's spectra are kept
// once per partition size (its delay lines, shared by its M IRs), the products of every input
// are summed into one spectrum per output and partition size and one inverse transform per
// output and partition size makes the output. N inputs into M outputs then cost N forward and M
// inverse transforms per partition size instead of N * M and N * M.
//
// A new IR of an input is faded in as CrossfadedManager does it, over the same fade: while a
// fade runs the head (the uniform partitions) is summed twice, once with the outgoing and once
// with the incoming IRs of the inputs that change (every other input in both), and the two sums
// are mixed with the fade gains. The tail (the time-distributed partitions) is summed once: the
// chunks of its spectrum accumulated after a change take the new IR, those before keep the old.
// Inputs whose fades would start in different blocks are made to start together: a new IR waits
// while another input's fade has run a block and not finished (only fades longer than one block can).
//
// Threads: construct off the audio thread (allocates, plans FFTs). process() and the setIr()
// calls run on the audio thread (or serialised with it) and never allocate; setIr() only copies
// or hands over, the IR is applied at the next process().

#include <memory>
#include <vector>

#include "pexa/convolution/Convolution.h"
#include "pexa/convolution/CrossfadedManager.h"

namespace quolt::pexa::convolution {

class UniformConvolver;
class NonUniformConvolver;

class ConvolutionMatrix {
public:
    // inputCount, outputCount >= 1; the rest as for CrossfadedManager.
    ConvolutionMatrix(int blockSize, int capacity, Mode requested, int crossfadeLength, int inputCount,
                      int outputCount = 1);
    ~ConvolutionMatrix();

    // Audio thread. inputs: inputCount pointers to B samples each; outputs: outputCount pointers
    // to B samples each, overwritten with the sums. Inputs and outputs must not overlap.
    void process(const float* const* inputs, float* const* outputs);
    // The steps of process(), for a caller that spreads one block's work over several calls:
    // advance() takes the inputs (IRs set before it apply to this block), then sumOutput() makes
    // each output once, in any order; the block ends with its last output. IRs set between the
    // steps wait for the next block.
    void advance(const float* const* inputs);
    void sumOutput(int output, float* y);
    // As CrossfadedManager::setIr for the IR from input to output.
    void setIr(int input, int output, Channel ir);
    bool setIr(int input, int output, std::shared_ptr<const PreparedIr> ir);

    int getInputCount() const { return inputCount_; }
    int getOutputCount() const { return static_cast<int>(sums_.size()); }
    int getBlockSize() const { return blockSize_; }
    Mode getMode() const { return cells_.front()->getMode(); }

private:
    // One output's sums and the convolvers (one per input) they read this block.
    struct Sum {
        std::unique_ptr<UniformConvolver> head;
        std::unique_ptr<UniformConvolver> outgoingHead;
        std::unique_ptr<NonUniformConvolver> tail;
        std::vector<const UniformConvolver*> heads;
        std::vector<const UniformConvolver*> outgoingHeads;
        std::vector<const NonUniformConvolver*> tails;
        const CrossfadedManager* fader = nullptr; // one of the cells that fade this block
    };

    CrossfadedManager& cell(int input, int output) { return *cells_[static_cast<std::size_t>(input * getOutputCount() + output)]; }
    void makeSum(Sum& sum, int phase, float* output);

    int blockSize_;
    int inputCount_;
    std::vector<std::unique_ptr<CrossfadedManager>> cells_; // input by input, its outputs in order
    std::vector<Sum> sums_;
    std::vector<float> incoming_;
    std::vector<float> outgoing_;
    int phase_ = 0;        // of the tails, this block
    int sumsToMake_ = 0;   // outputs of this block not made yet
};

} // namespace quolt::pexa::convolution
