#pragma once
// Channel pre-processor: gate, solo/mute gain, then the ITD scaler, turning
// one loudspeaker feed into a direct-left, a direct-right and a room input.
// See RenderTypes.h for ownership and threading.

#include "engine/render/ItdScaler.h"

extern "C" {

typedef struct px_channel_pre_processor {
    px_gate_handle gate;
    float* gateBuffer;
    px_ramp_handle enableRamp;  // 200 ms, the solo/mute gain
    float* enableBuffer;
    px_itd_scaler* itdScaler;
    size_t blockSize;
} px_channel_pre_processor;

px_channel_pre_processor* px_channel_pre_processor_create(int sampleRate, size_t blockSize);
void px_channel_pre_processor_destroy(px_channel_pre_processor* p);
// input is gated and scaled in place, then copied to the three outputs, which
// receive their delays (directLeft, directRight: ITD; room: base delay).
void px_channel_pre_processor_process(px_channel_pre_processor* p, float* input, float* directLeft,
                                      float* directRight, float* room, size_t count) noexcept;
void px_channel_pre_processor_enabled(px_channel_pre_processor* p, bool enabled) noexcept;
void px_channel_pre_processor_itd_in_samples(px_channel_pre_processor* p, float itdSamples) noexcept;
void px_channel_pre_processor_itd_scale_factor(px_channel_pre_processor* p, float percent) noexcept;

}  // extern "C"
