/*
 * Keeps two managers over one coupled factory and swaps which one is current when an IR is
 * applied. beginBlock() puts a pending IR, copied or prepared, into the idle manager and starts a
 * fade if an IR was already heard. advanceInputs() or process() then run both managers every
 * block, and endBlock() moves the fade on by one block. Outside a fade the previous manager only
 * advances; during one, both outputs go to scratch and are mixed with gains read from two tables
 * at the fade position. process() performs these steps in one call.
 */
#include "pexa/convolution/CrossfadedManager.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "pexa/convolution/ConvolutionFactory.h"

namespace quolt::pexa::convolution {

namespace {

// B * ceil(X / B): the fade always lasts whole blocks; no fade for X <= 0.
int wholeBlockFadeLength(int blockSize, int crossfadeLength)
{
    if (blockSize < 1 || (blockSize & (blockSize - 1)) != 0)
        throw std::invalid_argument("Block size must be a power of two");
    // Rounds the fade up to whole blocks so that endBlock(), stepping by B, lands exactly on F: B
    // = 128 and X = 300 give 128 * 3 = 384.
    return crossfadeLength <= 0 ? 0 : blockSize * ((crossfadeLength + blockSize - 1) / blockSize);
}

} // namespace

CrossfadedManager::CrossfadedManager(int blockSize, int capacity, Mode requested, int crossfadeLength)
    : CrossfadedManager(blockSize, capacity, requested, crossfadeLength,
                        std::make_shared<CoupledConvolutionFactory>(blockSize, 2))
{}

CrossfadedManager::CrossfadedManager(int blockSize, int capacity, Mode requested, int crossfadeLength,
                                     const std::shared_ptr<CoupledConvolutionFactory>& factory)
    : blockSize_(blockSize), capacity_(capacity), fadeLength_(wholeBlockFadeLength(blockSize, crossfadeLength))
{
    managers_[0] = std::make_unique<Manager>(blockSize, capacity, requested, factory);
    managers_[1] = std::make_unique<Manager>(blockSize, capacity, requested, factory);
    scratchA_.assign(static_cast<std::size_t>(blockSize), 0.0f);
    scratchB_.assign(static_cast<std::size_t>(blockSize), 0.0f);
    holding_.assign(static_cast<std::size_t>(capacity), 0.0f);
    // Tables of F gains. Positions past X keep the defaults, incoming 1 and outgoing 0, so with X
    // = 300 and F = 384 the last 84 samples are fully the new IR.
    fadeIn_.assign(static_cast<std::size_t>(fadeLength_), 1.0f);
    fadeOut_.assign(static_cast<std::size_t>(fadeLength_), 0.0f);
    const double step = crossfadeLength > 0 ? 1.0 / crossfadeLength : 0.0;
    double v = 1.0;
    // A linear ramp: outgoing 1 - i/X, incoming i/X, so the two gains sum to 1 at each sample.
    // With X <= 0 the tables are empty and the loop does not run.
    for (int i = 0; i < std::min(crossfadeLength, fadeLength_); ++i) {
        fadeOut_[i] = static_cast<float>(v);
        fadeIn_[i] = static_cast<float>(1.0 - v);
        v -= step;
    }
}

void CrossfadedManager::setIr(Channel ir)
{
    holdingLength_ = std::min(ir.size(), holding_.size());
    // The whole buffer is zeroed, so a shorter IR leaves no samples of an earlier longer one.
    std::fill(holding_.begin(), holding_.end(), 0.0f);
    std::copy_n(ir.data(), holdingLength_, holding_.begin());
    // Drops a pending prepared IR so that this copy is what applyPendingIr() uses.
    pendingPrepared_.reset();
    pending_ = true;
}

bool CrossfadedManager::setIr(std::shared_ptr<const PreparedIr> ir)
{
    const Manager& reference = *managers_[0];
    // The mode is compared with the manager's evaluated mode, which is what PreparedIr stores as
    // well.
    if (!ir || ir->blockSize() != blockSize_ || ir->capacity() != capacity_ || ir->mode() != reference.getMode())
        return false;
    pendingPrepared_ = std::move(ir);
    pending_ = true;
    return true;
}

void CrossfadedManager::applyPendingIr(int managerIndex)
{
    Manager& manager = *managers_[managerIndex];
    if (pendingPrepared_) {
        manager.setIr(*pendingPrepared_);
        // Keeps the spectra alive while this manager reads them by reference; the copy path
        // releases them instead.
        prepared_[managerIndex] = std::move(pendingPrepared_);
    } else {
        manager.setIr(Channel(holding_.data(), holdingLength_));
        prepared_[managerIndex].reset();
    }
}

bool CrossfadedManager::beginBlock(bool mayFade)
{
    // No fade for the first IR or with a zero fade length; such an IR is applied even while
    // mayFade is false.
    const bool wouldFade = hasIr_ && fadeLength_ > 0;
    if (pending_ && !fading_ && (mayFade || !wouldFade)) {
        // The new IR goes into the idle manager, which becomes current; the manager that was
        // playing becomes previous. current_ starts at 1, so the first IR goes to manager 0.
        current_ = 1 - current_;
        applyPendingIr(current_);
        if (wouldFade) {
            fading_ = true;
            fadePosition_ = 0;
        }
        hasIr_ = true;
        pending_ = false;
    }
    return fading_;
}

int CrossfadedManager::advanceInputs(Channel input)
{
    // The previous manager always runs first: the coupled transformers compute on the first call.
    managers_[1 - current_]->advanceInput(input);
    return managers_[current_]->advanceInput(input);
}

void CrossfadedManager::endBlock()
{
    if (!fading_)
        return;
    fadePosition_ += blockSize_;
    // Since F is a multiple of B, the fade ends after exactly F / B blocks.
    if (fadePosition_ >= fadeLength_) {
        fading_ = false;
        fadePosition_ = 0;
    }
}

void CrossfadedManager::process(Channel input, Channel output)
{
    const bool fading = beginBlock();
    Manager& previous = *managers_[1 - current_];
    Manager& current = *managers_[current_];
    if (!fading) {
        // advance() keeps the previous manager's delay lines and tail state current, so that it is
        // ready to be faded out next time.
        previous.advance(input);
        current.process(input, output);
        return;
    }
    // The previous manager always runs first: the coupled transformers compute on the first call.
    previous.process(input, Channel(scratchA_.data(), scratchA_.size()));
    current.process(input, Channel(scratchB_.data(), scratchB_.size()));
    // Mixes at most B samples, the size of the scratch buffers.
    const std::size_t n = std::min(output.size(), scratchA_.size());
    const float* in = fadeInGains();
    const float* out = fadeOutGains();
    float* y = output.data();
    for (std::size_t i = 0; i < n; ++i)
        y[i] = in[i] * scratchB_[i] + out[i] * scratchA_[i];
    endBlock();
}

} // namespace quolt::pexa::convolution
