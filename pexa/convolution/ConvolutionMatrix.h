#pragma once

// The sum of N convolutions, input k with its own replaceable IR, computed as one: each input's
// spectra are kept once per partition size (its delay lines), the products of every input are
// summed into one spectrum per partition size and one inverse transform per partition size makes
// the output. N inputs then cost N forward and 1 inverse transform per partition size instead of
// N and N.
//
// A new IR of an input is faded in as CrossfadedManager does it, over the same fade: while a
// fade runs the head (the uniform partitions) is summed twice, once with the outgoing and once
// with the incoming IRs of the inputs that change (every other input in both), and the two sums
// are mixed with the fade gains. The tail (the time-distributed partitions) is summed once: the
// chunks of its spectrum accumulated after a change take the new IR, those before keep the old.
// Inputs whose fades would start in different blocks are made to start together: a new IR waits
// while another input's fade is part-way through (only fades longer than one block can be).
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
    // inputCount >= 1; the rest as for CrossfadedManager.
    ConvolutionMatrix(int blockSize, int capacity, Mode requested, int crossfadeLength, int inputCount);
    ~ConvolutionMatrix();

    // Audio thread. inputs: inputCount pointers to B samples each; output (B samples) is
    // overwritten with the sum of the convolutions. Inputs and output must not overlap.
    void process(const float* const* inputs, Channel output);
    // As CrossfadedManager::setIr for the one input.
    void setIr(int input, Channel ir);
    bool setIr(int input, std::shared_ptr<const PreparedIr> ir);

    int getInputCount() const { return static_cast<int>(inputs_.size()); }
    int getBlockSize() const { return blockSize_; }
    Mode getMode() const { return inputs_.front()->getMode(); }

private:
    int blockSize_;
    std::vector<std::unique_ptr<CrossfadedManager>> inputs_;
    std::unique_ptr<UniformConvolver> head_;
    std::unique_ptr<UniformConvolver> outgoingHead_;
    std::unique_ptr<NonUniformConvolver> tail_;
    std::vector<const UniformConvolver*> heads_;
    std::vector<const UniformConvolver*> outgoingHeads_;
    std::vector<const NonUniformConvolver*> tails_;
    std::vector<float> incoming_;
    std::vector<float> outgoing_;
};

} // namespace quolt::pexa::convolution
