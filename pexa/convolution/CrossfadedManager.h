#pragma once

// Convolution whose IR can be replaced without clicks: two managers run side by side over a
// coupled factory (the input is transformed once per block) and a new IR is faded in linearly
// against the old one over F = B * ceil(X / B) samples.
//
// Threads: construct off the audio thread. process() runs on the audio thread. setIr() only
// copies the IR into a holding buffer (no allocation); the copy is applied at the start of the
// next process() call. setIr() and process() must not run at the same time (same thread, or
// serialised by the caller). The first IR is heard at once without a fade; an IR that arrives
// during a fade waits until that fade has finished; a later setIr() before it was applied
// replaces the pending one.
//
// Outside a fade only the current manager's output is needed: the other one merely keeps its
// input history and tail state current (Manager::advance), which leaves the output unchanged.

#include <memory>
#include <vector>

#include "pexa/convolution/Convolution.h"
#include "pexa/convolution/Manager.h"

namespace quolt::pexa::convolution {

class CoupledConvolutionFactory;

class CrossfadedManager {
public:
    CrossfadedManager(int blockSize, int capacity, Mode requested, int crossfadeLength);
    // Over a factory coupled for 2 callers per cross-faded manager that shares it: managers of one
    // input stream (convolved with several IRs) then share its transforms and delay lines.
    CrossfadedManager(int blockSize, int capacity, Mode requested, int crossfadeLength,
                      const std::shared_ptr<CoupledConvolutionFactory>& factory);

    // Audio thread. Exactly B samples per call; input and output must not overlap.
    void process(Channel input, Channel output);
    // Copies up to the capacity; applied at the next process().
    void setIr(Channel ir);
    // Hands over prepared spectra (made for this block size, capacity and requested mode; others
    // are ignored and false is returned). The manager keeps a reference while it uses them; the
    // caller should hold its own reference and drop it off the audio thread, so that the last
    // release never frees memory on the audio thread. Audio-thread safe, no transform.
    bool setIr(std::shared_ptr<const PreparedIr> ir);

    // process() in steps, for a caller that convolves the managers' inputs itself (a summed
    // convolution over several of them). Every block, on the audio thread: beginBlock() applies
    // a pending IR and returns whether the block fades (a pending IR that would start a fade
    // waits while mayFade is false); advanceInputs() keeps both managers' delay lines and
    // returns the tail's phase (Manager::advanceInput); the
    // caller reads current(), previous() and, while fading, the block's fade gains; endBlock()
    // moves the fade on.
    bool beginBlock(bool mayFade = true);
    int advanceInputs(Channel input);
    void endBlock();
    const Manager& current() const { return *managers_[current_]; }
    const Manager& previous() const { return *managers_[1 - current_]; }
    // B gains each for the block (while fading): of the incoming and of the outgoing IR.
    const float* fadeInGains() const { return fadeIn_.data() + fadePosition_; }
    const float* fadeOutGains() const { return fadeOut_.data() + fadePosition_; }
    // True while a fade has run for at least one block and not finished.
    bool isMidFade() const { return fading_ && fadePosition_ > 0; }

    int getBlockSize() const { return blockSize_; }
    int getFadeLength() const { return fadeLength_; }
    bool isFading() const { return fading_; }
    Mode getMode() const { return managers_[0]->getMode(); }

private:
    void applyPendingIr(int managerIndex);

    int blockSize_;
    int capacity_;
    std::vector<float> scratchA_;
    std::vector<float> scratchB_;
    std::vector<float> holding_;
    std::size_t holdingLength_ = 0;
    std::unique_ptr<Manager> managers_[2];
    std::shared_ptr<const PreparedIr> prepared_[2];
    std::shared_ptr<const PreparedIr> pendingPrepared_;
    int current_ = 1;
    bool hasIr_ = false;
    bool pending_ = false;
    bool fading_ = false;
    int fadeLength_;
    std::vector<float> fadeIn_;
    std::vector<float> fadeOut_;
    int fadePosition_ = 0;
};

} // namespace quolt::pexa::convolution
