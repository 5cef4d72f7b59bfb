#pragma once
// Direct and room path processors of one ear.
//
// Direct: cross-faded convolution with the HRIR (directIrSeconds long at most,
// vellserial/DataSetLayout.h), then a
// 300 Hz low shelf driven by the ambience.
// Room: room-part delay (ramped over 1 ms, at most 24000 samples), cross-faded
// convolution with the PBRIR room part (at most roomIrSeconds), the ambience level
// (ramped over 200 ms) and a 500 Hz low shelf.
//
// A new IR is copied at update time and faded in over 1 ms rounded up to
// whole blocks by the next process call. See RenderTypes.h for ownership and
// threading.

#include "engine/render/Dsp.h"
#include "engine/render/PreparedIr.h"

namespace quolt::pexa::convolution {
class CrossfadedManager;
}

extern "C" {

typedef struct px_direct {
    quolt::pexa::convolution::CrossfadedManager* convolver;
    px_biquad_generator_handle shelfGenerator;
    px_biquad_processor_handle shelf;
    size_t blockSize;
    size_t irCapacity;
    float shelfGainDb;
} px_direct;

typedef struct px_room {
    int32_t sampleRate;
    quolt::pexa::convolution::CrossfadedManager* convolver;
    px_ramp_handle delayRamp;
    float* delayBuffer;
    px_vardelay_handle delay;
    px_ramp_handle levelRamp;
    float* levelBuffer;
    px_biquad_generator_handle shelfGenerator;
    px_biquad_processor_handle shelf;
    size_t blockSize;
    size_t irCapacity;
    float shelfGainDb;
    float levelTarget;
} px_room;

// Samples over which a path fades a new IR in (1 ms).
size_t px_path_crossfade_samples(int sampleRate);

px_direct* px_direct_create(int sampleRate, size_t blockSize);
// A direct path without its own convolution, for a convolution done elsewhere (a bank's
// convolution matrix): only px_direct_shape, the ambience and the destructor apply to it.
px_direct* px_direct_create_unconvolved(int sampleRate, size_t blockSize);
// What the direct path does after its convolution: the low shelf, in place.
void px_direct_shape(px_direct* direct, float* output, size_t count) noexcept;
void px_direct_destroy(px_direct* direct);
// count must equal the block size; input and output must not overlap.
void px_direct_process(px_direct* direct, const float* input, float* output, size_t count) noexcept;
void px_direct_update_ir(px_direct* direct, const float* ir, size_t length) noexcept;
// Hands over an IR prepared for this path's block size and capacity (no
// transform); any other falls back to nothing and returns false. The caller
// keeps ir alive while the path may use it.
bool px_direct_update_prepared_ir(px_direct* direct, const px_prepared_ir* ir) noexcept;
void px_direct_ambience(px_direct* direct, float ambience) noexcept;
// Current low-shelf gain in dB.
float px_direct_shelf_gain(const px_direct* direct) noexcept;

px_room* px_room_create(int sampleRate, size_t blockSize);
// A room path without its own convolution (as px_direct_create_unconvolved): only
// px_room_delay_input, px_room_shape, the delay and ambience setters and the destructor apply.
px_room* px_room_create_unconvolved(int sampleRate, size_t blockSize);
// What the room path does before its convolution: the room-part delay, in place.
void px_room_delay_input(px_room* room, float* input, size_t count) noexcept;
// What it does after: the ambience level and the low shelf, in place.
void px_room_shape(px_room* room, float* output, size_t count) noexcept;
void px_room_destroy(px_room* room);
// input is delayed in place; count must equal the block size.
void px_room_process(px_room* room, float* input, float* output, size_t count) noexcept;
void px_room_update_ir(px_room* room, const float* ir, size_t length) noexcept;
bool px_room_update_prepared_ir(px_room* room, const px_prepared_ir* ir) noexcept;
void px_room_room_part_delay_in_samples(px_room* room, float delaySamples) noexcept;
void px_room_ambience(px_room* room, float ambience) noexcept;
float px_room_shelf_gain(const px_room* room) noexcept;
// Target of the ambience level ramp (linear factor).
float px_room_level_target(const px_room* room) noexcept;

}  // extern "C"
