/*
 * Gives each loudspeaker a fixed left/right gain pair based only on its azimuth, and mixes all
 * feeds to stereo. The bank holds one channel per speaker plus a stereo scratch buffer of
 * blockSize samples. Processing zeroes the output, writes each feed times its gains into the
 * scratch buffer, adds that to the output, and finally scales the sum by kOutputScale.
 */
#include "engine/render/DownMix.h"

#include <algorithm>
#include <new>

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

namespace {
// Used for the centre speaker on both sides and for every speaker other than ±30 on one side.
constexpr float kSideGain = 0.707f;
constexpr float kOutputScale = 0.435f;
}  // namespace

extern "C" {

px_down_mix_channel* px_down_mix_channel_create(int azimuth)
{
    auto* channel = new (std::nothrow) px_down_mix_channel{0.0f, 0.0f};
    if (channel == nullptr)
        return nullptr;
    // Only exactly -30 and 30 go fully to one side, and 0 is split at 0.707 to each. Any other
    // azimuth goes to its side at 0.707: -110 gives {0.707, 0} and 110 gives {0, 0.707}.
    if (azimuth == -30)
        *channel = {1.0f, 0.0f};
    else if (azimuth == 0)
        *channel = {kSideGain, kSideGain};
    else if (azimuth == 30)
        *channel = {0.0f, 1.0f};
    else if (azimuth < 0)
        *channel = {kSideGain, 0.0f};
    else
        *channel = {0.0f, kSideGain};
    return channel;
}

void px_down_mix_channel_destroy(px_down_mix_channel* channel)
{
    delete channel;
}

void px_down_mix_channel_process(const px_down_mix_channel* channel, const float* input, px_stereo out,
                                 size_t count) noexcept
{
    const float gl = channel->leftGain;
    const float gr = channel->rightGain;
    for (size_t i = 0; i < count; ++i) {
        out.left[i] = input[i] * gl;
        out.right[i] = input[i] * gr;
    }
}

px_down_mix_channels* px_down_mix_channels_create(size_t blockSize, const PbrirSpeaker* speakers,
                                                  size_t speakerCount)
{
    auto* bank = new (std::nothrow) px_down_mix_channels{};
    if (bank == nullptr)
        return nullptr;
    try {
        bank->blockSize = blockSize;
        // At least one slot is allocated, so zero speakers still gives a non-null array. The slots
        // are zero-filled, and channelCount is set only after the allocation succeeds, so destroy
        // can run over unfilled slots because delete on null does nothing.
        bank->gains = new px_down_mix_channel*[speakerCount == 0 ? 1 : speakerCount]();
        bank->channelCount = speakerCount;
        for (size_t j = 0; j < speakerCount; ++j) {
            bank->gains[j] = px_down_mix_channel_create(speakers[j].azimuth);
            if (bank->gains[j] == nullptr)
                throw std::bad_alloc();
        }
        bank->scratch.left = allocateFloats(blockSize);
        bank->scratch.right = allocateFloats(blockSize);
    } catch (...) {
        px_down_mix_channels_destroy(bank);
        return nullptr;
    }
    return bank;
}

void px_down_mix_channels_destroy(px_down_mix_channels* bank)
{
    if (bank == nullptr)
        return;
    freeFloats(bank->scratch.left);
    freeFloats(bank->scratch.right);
    if (bank->gains != nullptr) {
        for (size_t j = 0; j < bank->channelCount; ++j)
            px_down_mix_channel_destroy(bank->gains[j]);
        delete[] bank->gains;
    }
    delete bank;
}

void px_down_mix_channels_process(px_down_mix_channels* bank, const float* const* inputs, px_stereo out,
                                  size_t count) noexcept
{
    // Clamped because the scratch buffers hold only blockSize samples; output past the clamped
    // count is left untouched.
    count = std::min(count, bank->blockSize);
    std::fill_n(out.left, count, 0.0f);
    std::fill_n(out.right, count, 0.0f);
    for (size_t j = 0; j < bank->channelCount; ++j) {
        px_down_mix_channel_process(bank->gains[j], inputs[j], bank->scratch, count);
        for (size_t i = 0; i < count; ++i) {
            out.left[i] += bank->scratch.left[i];
            out.right[i] += bank->scratch.right[i];
        }
    }
    // The scale is applied once to the whole sum, after all feeds have been added.
    for (size_t i = 0; i < count; ++i) {
        out.left[i] *= kOutputScale;
        out.right[i] *= kOutputScale;
    }
}

}  // extern "C"
