#pragma once
// Gain unit: a 200 ms ramp toward the target gain applied to a block.
// See RenderTypes.h for ownership and threading.

#include "engine/render/Dsp.h"

extern "C" {

typedef struct px_gain {
    px_ramp_handle ramp;
    float* rampBuffer;
    size_t blockSize;
} px_gain;

px_gain* px_gain_create(int sampleRate, size_t blockSize, float initialGain);
void px_gain_destroy(px_gain* gain);
// Multiplies count <= blockSize samples of each channel by the same ramp, in place.
void px_gain_process(px_gain* gain, float* const* channels, size_t channelCount, size_t count) noexcept;
// Ramps toward this gain (linear) from the next process call on.
void px_gain_gain(px_gain* gain, float target) noexcept;

}  // extern "C"
