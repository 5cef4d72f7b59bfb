#pragma once
// ITD scaler: delays the two direct inputs so that the interaural delay of a
// channel is scaled by k = (scale factor - 100) / 100 around a common base
// delay, and delays the room input by the base delay. Delay changes glide
// over 1 ms; both delays start at 30 samples.
// See RenderTypes.h for ownership and threading.

#include "engine/render/Dsp.h"

extern "C" {

typedef struct px_itd_scaler {
    px_vardelay_handle delayLeft;
    px_vardelay_handle delayRight;
    px_ramp_handle rampLeft;
    px_ramp_handle rampRight;
    float* rampLeftBuffer;
    float* rampRightBuffer;
    px_delay_handle roomDelay;
    float itd;   // samples
    float k;
    float base;  // samples: trunc(sampleRate * 0.00028 + 1)
    size_t blockSize;
} px_itd_scaler;

px_itd_scaler* px_itd_scaler_create(int sampleRate, size_t blockSize);
void px_itd_scaler_destroy(px_itd_scaler* scaler);
// In place: directLeft and directRight get their ITD delays, room the base delay.
void px_itd_scaler_process(px_itd_scaler* scaler, float* directLeft, float* directRight, float* room,
                           size_t count) noexcept;
void px_itd_scaler_itd_in_samples(px_itd_scaler* scaler, float itdSamples) noexcept;
void px_itd_scaler_itd_scale_factor(px_itd_scaler* scaler, float percent) noexcept;
// Current delay targets in samples (left, right).
float px_itd_scaler_left_target(const px_itd_scaler* scaler) noexcept;
float px_itd_scaler_right_target(const px_itd_scaler* scaler) noexcept;

}  // extern "C"
