#pragma once
// Channel bank: one channel per loudspeaker in setup order (an LFE channel at
// the LFE index when there is one), per-channel controls, and the sum of all
// channel contributions into one binaural pair.
// The channels only feed the convolutions; the bank convolves as matrices, so
// that each feed is transformed once and each ear's products are summed before
// one inverse transform: the direct-left feeds into the left ear, the
// direct-right feeds into the right ear, the room feeds into both. The paths'
// shaping after the convolutions (shelves, ambience level) is linear and alike
// for every channel, so it runs once per ear on the sums.
// At an ITD scale of 100 % the direct-left and direct-right feeds of a channel
// are the same signal, and one matrix convolves them into both ears (one
// transform per feed instead of two). Any other scale needs them apart: the
// bank warms the two single-ear matrices up on the still equal feeds and
// applies the new scale once they are heard (a fraction of a second later);
// back at 100 % it applies the scale at once and warms the shared matrix up
// once the feeds have met again. The output is the same either way.
// Per-channel calls expect index < channelCount (the engine guarantees it).
// See RenderTypes.h for ownership and threading.

#include "engine/render/Channel.h"
#include "engine/render/SoloMute.h"

namespace quolt::pexa::convolution {
class LeveledMatrix;
}

extern "C" {

// Convolution modes of the bank's matrices and of the IRs prepared for them
// (px_convolution modes). The direct matrices convolve uniformly: each direct
// feed meets one IR, and at the direct capacity a time-distributed tail's
// transforms cost more than the head partitions they save. The room matrix
// chooses from the block size.
enum {
    PX_CHANNELS_DIRECT_CONVOLUTION_MODE = PX_CONVOLUTION_MODE_UNIFORM,
    PX_CHANNELS_ROOM_CONVOLUTION_MODE = PX_CONVOLUTION_MODE_AUTOMATIC
};

typedef struct px_channels {
    int32_t ambience;
    int32_t itdScaleFactor;
    int32_t sampleRate;
    uint64_t blockSize;
    uint64_t channelCount;
    px_solo_mute_manager* soloMute;
    px_base_channel** channels;
    px_stereo scratch;
    int32_t lfeIndex;
    bool hasLfe;
    quolt::pexa::convolution::LeveledMatrix* directShared;  // both ears from the direct-left feeds
    quolt::pexa::convolution::LeveledMatrix* directLeft;
    quolt::pexa::convolution::LeveledMatrix* directRight;
    quolt::pexa::convolution::LeveledMatrix* room;
    int32_t itdScaleApplied;    // the channels' ITD scale (percent)
    bool directSharedHeard;    // directShared is heard, else directLeft and directRight
    bool started;               // a full block has been processed
    int32_t warmingBlocks;      // until the other direct configuration is heard (0: none warms)
    int32_t warmUpBlocks;       // full blocks that make a configuration's history current
    px_direct* earDirect[2];  // shaping only (left, right)
    px_room* earRoom[2];
    float** feeds[3];         // per channel: direct left, direct right, room
    float* roomOutputs[2];
} px_channels;

px_channels* px_channels_create_with_lfe(int sampleRate, size_t blockSize, size_t channelCount, int lfeIndex);
px_channels* px_channels_create_without_lfe(int sampleRate, size_t blockSize, size_t channelCount);
void px_channels_destroy(px_channels* bank);
// inputs: one pointer per channel, modified in place. output is overwritten.
// A count of 0 leaves output untouched but still runs every channel.
void px_channels_process(px_channels* bank, float* const* inputs, px_stereo output, size_t count) noexcept;
void px_channels_ambience(px_channels* bank, int ambience) noexcept;
void px_channels_itd_scale_factor(px_channels* bank, int percent) noexcept;
// The ITD scale the channels apply now (percent; see above).
int px_channels_applied_itd_scale_factor(const px_channels* bank) noexcept;
void px_channels_channel_set_solo(px_channels* bank, size_t index, bool solo) noexcept;
void px_channels_channel_set_mute(px_channels* bank, size_t index, bool mute) noexcept;
void px_channels_channel_set_itd_in_samples(px_channels* bank, size_t index, float itdSamples) noexcept;
void px_channels_channel_set_room_part_delay_in_samples(px_channels* bank, size_t index, float delaySamples) noexcept;
void px_channels_update_direct_ir(px_channels* bank, size_t index, px_ir_pair ir, size_t length) noexcept;
void px_channels_update_room_ir(px_channels* bank, size_t index, px_ir_pair ir, size_t length) noexcept;
bool px_channels_update_direct_prepared_ir(px_channels* bank, size_t index, const px_prepared_ir* left,
                                           const px_prepared_ir* right) noexcept;
bool px_channels_update_room_prepared_ir(px_channels* bank, size_t index, const px_prepared_ir* left,
                                         const px_prepared_ir* right) noexcept;
void px_channels_lfe_boosted(px_channels* bank, bool boosted) noexcept;

}  // extern "C"
