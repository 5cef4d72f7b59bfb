/*
 * Delays the two direct signals of a pair and the room signal, in place. Setting the ITD or the
 * scale factor recomputes two delay targets and hands them to the ramps. Process turns the ramps
 * into per-sample delays for the two variable delays and delays the room signal by the fixed base.
 * The side that leads by the ITD gets base − itd × k, truncated, and the other side keeps base.
 */
#include "engine/render/ItdScaler.h"

#include <cmath>
#include <new>

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

namespace {

// Capacity of all three delays.
constexpr size_t kMaxDelaySamples = 120;
// Both ramps start at 30 samples, not at base; the targets are set only when a setter runs.
constexpr float kInitialDelaySamples = 30.0f;

struct Targets {
    float left;
    float right;
};

Targets computeTargets(const px_itd_scaler* s) noexcept
{
    // Example at 48 kHz, where base is 14: itd 10 at 150 % gives k 0.5 and c = trunc(14 − 5) = 9,
    // so left gets 9 and right 14. At 100 %, k is 0 and both get base.
    const float c = std::trunc(s->base - s->itd * s->k);
    return {s->itd > 0.0f ? c : s->base, s->itd < 0.0f ? c : s->base};
}

void updateTargets(px_itd_scaler* s) noexcept
{
    const Targets t = computeTargets(s);
    px_ramp_generator_set_destination_value(s->rampLeft, t.left);
    px_ramp_generator_set_destination_value(s->rampRight, t.right);
}

}  // namespace

extern "C" {

px_itd_scaler* px_itd_scaler_create(int sampleRate, size_t blockSize)
{
    auto* s = new (std::nothrow) px_itd_scaler{};
    if (s == nullptr)
        return nullptr;
    try {
        s->blockSize = blockSize;
        // At 48000 Hz: trunc(13.44 + 1) = 14 samples.
        s->base = std::trunc(static_cast<float>(sampleRate) * 0.00028f + 1.0f);
        s->itd = 0.0f;
        s->k = 0.0f;
        s->delayLeft = px_vardelay_processor_create(kMaxDelaySamples);
        s->delayRight = px_vardelay_processor_create(kMaxDelaySamples);
        s->rampLeft = px_ramp_generator_create(1, sampleRate, kInitialDelaySamples);
        s->rampRight = px_ramp_generator_create(1, sampleRate, kInitialDelaySamples);
        // The room delay is fixed at base, so it matches the direct delays when k is 0.
        s->roomDelay = px_delay_processor_create(kMaxDelaySamples, static_cast<size_t>(s->base));
        s->rampLeftBuffer = allocateFloats(blockSize);
        s->rampRightBuffer = allocateFloats(blockSize);
        if (!s->delayLeft || !s->delayRight || !s->rampLeft || !s->rampRight || !s->roomDelay)
            throw std::bad_alloc();
    } catch (...) {
        px_itd_scaler_destroy(s);
        return nullptr;
    }
    return s;
}

void px_itd_scaler_destroy(px_itd_scaler* s)
{
    if (s == nullptr)
        return;
    px_vardelay_processor_destroy(s->delayLeft);
    px_vardelay_processor_destroy(s->delayRight);
    px_ramp_generator_destroy(s->rampLeft);
    px_ramp_generator_destroy(s->rampRight);
    px_delay_processor_destroy(s->roomDelay);
    freeFloats(s->rampLeftBuffer);
    freeFloats(s->rampRightBuffer);
    delete s;
}

void px_itd_scaler_process(px_itd_scaler* s, float* directLeft, float* directRight, float* room,
                           size_t count) noexcept
{
    // Each ramp fills count per-sample delay values; count must fit the ramp buffers, which hold
    // blockSize samples.
    px_ramp_generator_process(s->rampLeft, s->rampLeftBuffer, count);
    px_ramp_generator_process(s->rampRight, s->rampRightBuffer, count);
    px_vardelay_processor_process(s->delayLeft, directLeft, s->rampLeftBuffer, count);
    px_vardelay_processor_process(s->delayRight, directRight, s->rampRightBuffer, count);
    px_delay_processor_process(s->roomDelay, room, count);
}

void px_itd_scaler_itd_in_samples(px_itd_scaler* s, float itdSamples) noexcept
{
    s->itd = itdSamples;
    updateTargets(s);
}

void px_itd_scaler_itd_scale_factor(px_itd_scaler* s, float percent) noexcept
{
    s->k = (percent - 100.0f) / 100.0f;
    updateTargets(s);
}

// Recomputed from itd and k, so this is the target, not where the ramp currently stands.
float px_itd_scaler_left_target(const px_itd_scaler* s) noexcept
{
    return computeTargets(s).left;
}

float px_itd_scaler_right_target(const px_itd_scaler* s) noexcept
{
    return computeTargets(s).right;
}

}  // extern "C"
