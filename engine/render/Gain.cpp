/*
 * Applies one gain ramp, shared by all channels of a block, in place. px_gain_gain sets the ramp's
 * target and px_gain_process moves along the ramp, so all channels get the same gain curve.
 */
#include "engine/render/Gain.h"

#include <new>

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

extern "C" {

px_gain* px_gain_create(int sampleRate, size_t blockSize, float initialGain)
{
    auto* gain = new (std::nothrow) px_gain{};
    if (gain == nullptr)
        return nullptr;
    try {
        gain->blockSize = blockSize;
        gain->rampBuffer = allocateFloats(blockSize);
        // The ramp starts at initialGain, so until a new target is set every block is multiplied
        // by that constant.
        gain->ramp = px_ramp_generator_create(200, sampleRate, initialGain);
        if (gain->ramp == nullptr)
            throw std::bad_alloc();
    } catch (...) {
        px_gain_destroy(gain);
        return nullptr;
    }
    return gain;
}

void px_gain_destroy(px_gain* gain)
{
    if (gain == nullptr)
        return;
    px_ramp_generator_destroy(gain->ramp);
    freeFloats(gain->rampBuffer);
    delete gain;
}

void px_gain_process(px_gain* gain, float* const* channels, size_t channelCount, size_t count) noexcept
{
    // The ramp is generated once per block, not once per channel, so it advances by count samples
    // per call; count must fit rampBuffer, which holds blockSize samples.
    px_ramp_generator_process(gain->ramp, gain->rampBuffer, count);
    for (size_t c = 0; c < channelCount; ++c)
        px_multiply_buffer(channels[c], gain->rampBuffer, channels[c], count);
}

void px_gain_gain(px_gain* gain, float target) noexcept
{
    px_ramp_generator_set_destination_value(gain->ramp, target);
}

}  // extern "C"
