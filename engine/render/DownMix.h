#pragma once
// Stereo down-mix of the loudspeaker feeds: a fixed gain pair per loudspeaker,
// chosen from its azimuth, summed and scaled by 0.435. No signal state.
// See RenderTypes.h for ownership and threading.

#include "engine/render/RenderTypes.h"
#include "vellserial/px_pbrir.h"

extern "C" {

// The down-mix reads only the azimuth of each PbrirSpeaker.
typedef struct px_down_mix_channel {
    float leftGain;
    float rightGain;
} px_down_mix_channel;

typedef struct px_down_mix_channels {
    size_t blockSize;
    size_t channelCount;
    px_down_mix_channel** gains;
    px_stereo scratch;
} px_down_mix_channels;

px_down_mix_channel* px_down_mix_channel_create(int azimuth);
void px_down_mix_channel_destroy(px_down_mix_channel* channel);
// Overwrites out.left/out.right with input x gain for count samples.
void px_down_mix_channel_process(const px_down_mix_channel* channel, const float* input, px_stereo out,
                                 size_t count) noexcept;

px_down_mix_channels* px_down_mix_channels_create(size_t blockSize, const PbrirSpeaker* speakers,
                                                  size_t speakerCount);
void px_down_mix_channels_destroy(px_down_mix_channels* bank);
// inputs: one pointer per loudspeaker; count <= blockSize.
void px_down_mix_channels_process(px_down_mix_channels* bank, const float* const* inputs, px_stereo out,
                                  size_t count) noexcept;

}  // extern "C"
