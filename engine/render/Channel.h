#pragma once
// The two channel kinds of the channel bank and the uniform channel record
// that drives either of them.
//
// Full-range channel: pre-processor (gate, solo/mute gain, ITD), then direct
// and room paths per ear; its output is written, not added.
// LFE channel: +5 dB (+15 dB when boosted) into the pre-processor, only its
// room output (base delay) is used, low-passed by a fixed biquad and rendered
// through the LFE's direct and room paths.
// See RenderTypes.h for ownership and threading.

#include "engine/render/ChannelPreProcessor.h"
#include "engine/render/DirectRoom.h"

extern "C" {

// What a channel feeds into a bank's convolutions: the direct-left and direct-right inputs and
// the room input with its room-part delay applied, B samples each.
typedef struct px_channel_feeds {
    float* directLeft;
    float* directRight;
    float* room;
} px_channel_feeds;

typedef struct px_full_range_channel {
    px_channel_pre_processor* preProcessor;
    px_direct* directLeft;
    px_direct* directRight;
    px_room* roomLeft;
    px_room* roomRight;
    float* directLeftOutput;
    float* directRightOutput;
    float* roomLeftOutput;
    float* roomRightOutput;
    float* directLeftInput;
    float* directRightInput;
    float* roomInput;
    float* roomLeftInput;
    float* roomRightInput;
    size_t blockSize;
} px_full_range_channel;

typedef struct px_lfe_channel {
    px_ramp_handle boostRamp;  // 10 ms; 1 or 3.16228 (+10 dB)
    float* boostBuffer;
    px_channel_pre_processor* preProcessor;
    px_biquad_processor_handle lfeLowPass;
    px_direct* directLeft;
    px_direct* directRight;
    px_room* roomLeft;
    px_room* roomRight;
    float* directLeftOutput;
    float* directRightOutput;
    float* roomLeftOutput;
    float* roomRightOutput;
    float* preOutputs[3];
    float* lowPassCopies[4];  // direct left, direct right, room left, room right inputs
    size_t blockSize;
} px_lfe_channel;

// Uniform handle over both kinds; operations in a fixed order.
typedef struct px_base_channel {
    void* channel;
    int32_t isLfe;
    void (*process)(void* channel, float* input, px_stereo output, size_t count) noexcept;
    void (*feeds)(void* channel, float* input, px_channel_feeds feeds, size_t count) noexcept;
    void (*enabled)(void* channel, bool enabled) noexcept;
    void (*itdInSamples)(void* channel, float itdSamples) noexcept;
    void (*itdScaleFactor)(void* channel, float percent) noexcept;
    void (*updateDirectIr)(void* channel, px_ir_pair ir, size_t length) noexcept;
    bool (*updateDirectPreparedIr)(void* channel, const px_prepared_ir* left, const px_prepared_ir* right) noexcept;
    void (*updateRoomIr)(void* channel, px_ir_pair ir, size_t length) noexcept;
    bool (*updateRoomPreparedIr)(void* channel, const px_prepared_ir* left, const px_prepared_ir* right) noexcept;
    void (*ambience)(void* channel, float ambience) noexcept;
    void (*roomPartDelayInSamples)(void* channel, float delaySamples) noexcept;
    void (*boosted)(void* channel, bool boosted) noexcept;
    void (*destroy)(void* channel);
} px_base_channel;

px_full_range_channel* px_full_range_channel_create(int sampleRate, size_t blockSize);
// A channel whose paths do not convolve (px_direct_create_unconvolved): it only feeds a bank's
// convolutions (px_*_channel_feeds); process() does not apply to it.
px_full_range_channel* px_full_range_channel_create_feeding(int sampleRate, size_t blockSize);
void px_full_range_channel_destroy(px_full_range_channel* c);
// input is modified in place; count must equal the block size.
void px_full_range_channel_process(px_full_range_channel* c, float* input, px_stereo output, size_t count) noexcept;
// What process() convolves, for a bank that convolves it; input is modified in place.
void px_full_range_channel_feeds(px_full_range_channel* c, float* input, px_channel_feeds feeds, size_t count) noexcept;
void px_full_range_channel_enabled(px_full_range_channel* c, bool enabled) noexcept;
void px_full_range_channel_itd_in_samples(px_full_range_channel* c, float itdSamples) noexcept;
void px_full_range_channel_itd_scale_factor(px_full_range_channel* c, float percent) noexcept;
void px_full_range_channel_update_direct_ir(px_full_range_channel* c, px_ir_pair ir, size_t length) noexcept;
void px_full_range_channel_update_room_ir(px_full_range_channel* c, px_ir_pair ir, size_t length) noexcept;
bool px_full_range_channel_update_direct_prepared_ir(px_full_range_channel* c, const px_prepared_ir* left,
                                                 const px_prepared_ir* right) noexcept;
bool px_full_range_channel_update_room_prepared_ir(px_full_range_channel* c, const px_prepared_ir* left,
                                               const px_prepared_ir* right) noexcept;
void px_full_range_channel_ambience(px_full_range_channel* c, float ambience) noexcept;
void px_full_range_channel_room_part_delay_in_samples(px_full_range_channel* c, float delaySamples) noexcept;
void px_full_range_channel_boosted(px_full_range_channel* c, bool boosted) noexcept;

px_lfe_channel* px_lfe_channel_create(int sampleRate, size_t blockSize);
px_lfe_channel* px_lfe_channel_create_feeding(int sampleRate, size_t blockSize);
void px_lfe_channel_destroy(px_lfe_channel* c);
void px_lfe_channel_process(px_lfe_channel* c, float* input, px_stereo output, size_t count) noexcept;
void px_lfe_channel_feeds(px_lfe_channel* c, float* input, px_channel_feeds feeds, size_t count) noexcept;
void px_lfe_channel_enabled(px_lfe_channel* c, bool enabled) noexcept;
void px_lfe_channel_itd_in_samples(px_lfe_channel* c, float itdSamples) noexcept;
void px_lfe_channel_itd_scale_factor(px_lfe_channel* c, float percent) noexcept;
void px_lfe_channel_update_direct_ir(px_lfe_channel* c, px_ir_pair ir, size_t length) noexcept;
void px_lfe_channel_update_room_ir(px_lfe_channel* c, px_ir_pair ir, size_t length) noexcept;
bool px_lfe_channel_update_direct_prepared_ir(px_lfe_channel* c, const px_prepared_ir* left,
                                                 const px_prepared_ir* right) noexcept;
bool px_lfe_channel_update_room_prepared_ir(px_lfe_channel* c, const px_prepared_ir* left,
                                               const px_prepared_ir* right) noexcept;
void px_lfe_channel_ambience(px_lfe_channel* c, float ambience) noexcept;
void px_lfe_channel_room_part_delay_in_samples(px_lfe_channel* c, float delaySamples) noexcept;
void px_lfe_channel_boosted(px_lfe_channel* c, bool boosted) noexcept;

// kind 0: full-range channel, 1: LFE channel; any other kind gives null.
px_base_channel* px_base_channel_create(int sampleRate, size_t blockSize, int kind);
// The same kinds, feeding a bank's convolutions only (px_full_range_channel_create_feeding).
px_base_channel* px_base_channel_create_feeding(int sampleRate, size_t blockSize, int kind);
void px_base_channel_destroy(px_base_channel* c);
void px_base_channel_process(px_base_channel* c, float* input, px_stereo output, size_t count) noexcept;
void px_base_channel_feeds(px_base_channel* c, float* input, px_channel_feeds feeds, size_t count) noexcept;
void px_base_channel_enabled(px_base_channel* c, bool enabled) noexcept;
void px_base_channel_itd_in_samples(px_base_channel* c, float itdSamples) noexcept;
void px_base_channel_itd_scale_factor(px_base_channel* c, float percent) noexcept;
void px_base_channel_update_direct_ir(px_base_channel* c, px_ir_pair ir, size_t length) noexcept;
void px_base_channel_update_room_ir(px_base_channel* c, px_ir_pair ir, size_t length) noexcept;
// IRs prepared for this channel's block size and the direct (room) capacity;
// false (nothing handed over) when either does not fit.
bool px_base_channel_update_direct_prepared_ir(px_base_channel* c, const px_prepared_ir* left,
                                               const px_prepared_ir* right) noexcept;
bool px_base_channel_update_room_prepared_ir(px_base_channel* c, const px_prepared_ir* left,
                                             const px_prepared_ir* right) noexcept;
void px_base_channel_ambience(px_base_channel* c, float ambience) noexcept;
void px_base_channel_room_part_delay_in_samples(px_base_channel* c, float delaySamples) noexcept;
void px_base_channel_boosted(px_base_channel* c, bool boosted) noexcept;

}  // extern "C"
