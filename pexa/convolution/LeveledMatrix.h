#pragma once

// A convolution matrix in two levels, for long IRs at small blocks: the first S = 8*B samples of
// every IR at block size B, the rest at block size Q = 4*B, where a partition covers four times
// as many samples for about the same multiply-accumulates per bin. (A 3456-sample IR at B = 128
// costs 8 + 5 instead of 27 partition products per sample.)
//
// The second level's work for one period of Q input samples is spread over the Q/B blocks of
// the next period: its input transforms in one block, each output in one of the following, from
// a given first block on, so that matrices sharing a thread can take turns. Its output is heard
// in the period after that, 2*Q samples after its input began: the rest of the IR starts there,
// so the sum has no latency and equals the one-level convolution up to rounding.
//
// A new IR fades in each level as ConvolutionMatrix does it; the rest takes it at its next
// period and fades over one of its blocks, as a tail takes a new IR later than the head.
//
// Threads as for ConvolutionMatrix.

#include <memory>
#include <vector>

#include "pexa/convolution/ConvolutionMatrix.h"

namespace quolt::pexa::convolution {

class LeveledMatrix {
public:
    static constexpr int kRatio = 4; // Q / B

    // The first level's capacity S for an IR capacity and requested mode at this block size, or
    // 0 when one level needs no more partition products per sample than two.
    static int split(int blockSize, int capacity, Mode requested);

    // An IR's spectra in the levels a matrix of these sizes splits it into, for setIr: first and
    // rest, or first alone (rest null) with one level. Allocates; never on the audio thread.
    struct Prepared {
        std::shared_ptr<const PreparedIr> first;
        std::shared_ptr<const PreparedIr> rest;
    };
    static Prepared prepare(int blockSize, int capacity, Mode requested, Channel ir);

    // firstStep: the block of each period in which the second level transforms its inputs;
    // 0 .. kRatio - 1 - outputCount. The rest as for ConvolutionMatrix.
    LeveledMatrix(int blockSize, int capacity, Mode requested, int crossfadeLength, int inputCount,
                  int outputCount, int firstStep);
    ~LeveledMatrix();

    // Audio thread, as ConvolutionMatrix::process.
    void process(const float* const* inputs, float* const* outputs);
    // The IR from input to output, split between the levels.
    void setIr(int input, int output, Channel ir);
    // Prepared spectra: first for (B, S, Uniform) with the IR's first S samples, rest for
    // (Q, capacity - S, requested) with the others; with one level first alone for (B, capacity,
    // requested). False (nothing changes) when they do not fit.
    bool setIr(int input, int output, std::shared_ptr<const PreparedIr> first, std::shared_ptr<const PreparedIr> rest);

    int getSplit() const { return split_; }

private:
    int blockSize_;
    int capacity_;
    int split_;
    int firstStep_;
    std::unique_ptr<ConvolutionMatrix> first_;
    std::unique_ptr<ConvolutionMatrix> rest_;
    int step_ = 0;   // block within the period
    int parity_ = 0; // the period's: it collects into staging_[parity_], makes made_[parity_]
    std::vector<float> staging_[2];            // input by input, Q samples each
    std::vector<const float*> stagedInputs_[2];
    std::vector<float> made_[2];               // output by output, Q samples each
    std::vector<float*> madeOutputs_[2];
};

} // namespace quolt::pexa::convolution
