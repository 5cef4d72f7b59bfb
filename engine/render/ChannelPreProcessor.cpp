/*
 * Builds and runs the front end of one loudspeaker channel. Create makes a gate, a ramp and an ITD
 * scaler, plus two work buffers of blockSize floats. Process gates the input, multiplies it by the
 * ramp's gain, and then copies it into three outputs that the scaler delays. The enable, ITD and
 * scale calls only pass their values to the ramp or the scaler, so they take effect in later
 * process calls.
 */
#include "engine/render/ChannelPreProcessor.h"

#include <algorithm>
#include <new>

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

extern "C" {

px_channel_pre_processor* px_channel_pre_processor_create(int sampleRate, size_t blockSize)
{
    // Zero-initialised, so that destroy, which is called on any failure below, finds null for
    // every member not yet created.
    auto* p = new (std::nothrow) px_channel_pre_processor{};
    if (p == nullptr)
        return nullptr;
    try {
        p->blockSize = blockSize;
        const double rate = sampleRate;
        GateGainParameterBundle bundle{};
        bundle.threshold = -120.0f;
        // Times are converted from milliseconds at the creation rate, so a different sample rate
        // needs a new pre-processor.
        bundle.holdTime = px_ms_to_samples(rate, 1000.0f);
        bundle.attackTime = px_ms_to_samples(rate, 0.1f);
        bundle.releaseTime = px_ms_to_samples(rate, 0.1f);
        bundle.envelopeSteepness = -7.1972246f;
        bundle.envelopeFollowerAttackTime = px_ms_to_samples(rate, 1.0f);
        bundle.envelopeFollowerReleaseTime = px_ms_to_samples(rate, 2.0f);
        p->gate = px_gate_gain_create(&bundle);
        p->gateBuffer = allocateFloats(blockSize);
        p->enableRamp = px_ramp_generator_create(200, sampleRate, 1.0f);
        p->enableBuffer = allocateFloats(blockSize);
        p->itdScaler = px_itd_scaler_create(sampleRate, blockSize);
        // The create functions signal failure with null; throwing here sends that case through the
        // same cleanup as any exception above.
        if (!p->gate || !p->enableRamp || !p->itdScaler)
            throw std::bad_alloc();
    } catch (...) {
        px_channel_pre_processor_destroy(p);
        return nullptr;
    }
    return p;
}

void px_channel_pre_processor_destroy(px_channel_pre_processor* p)
{
    if (p == nullptr)
        return;
    px_gate_gain_destroy(p->gate);
    px_ramp_generator_destroy(p->enableRamp);
    px_itd_scaler_destroy(p->itdScaler);
    freeFloats(p->gateBuffer);
    freeFloats(p->enableBuffer);
    delete p;
}

void px_channel_pre_processor_process(px_channel_pre_processor* p, float* input, float* directLeft,
                                      float* directRight, float* room, size_t count) noexcept
{
    // The gate computes its gain in gateBuffer from a copy, so input still holds the ungated
    // signal when it is multiplied by that gain. count must not exceed blockSize, because each
    // work buffer holds only blockSize floats.
    std::copy_n(input, count, p->gateBuffer);
    px_gate_gain_process(p->gate, p->gateBuffer, count);
    px_multiply_buffer(input, p->gateBuffer, input, count);
    px_ramp_generator_process(p->enableRamp, p->enableBuffer, count);
    px_multiply_buffer(input, p->enableBuffer, input, count);
    std::copy_n(input, count, directLeft);
    std::copy_n(input, count, directRight);
    // All three outputs start out equal; only the ITD scaler makes them differ.
    std::copy_n(input, count, room);
    px_itd_scaler_process(p->itdScaler, directLeft, directRight, room, count);
}

void px_channel_pre_processor_enabled(px_channel_pre_processor* p, bool enabled) noexcept
{
    // Only the ramp's target changes here; the gain moves toward it in later process calls.
    px_ramp_generator_set_destination_value(p->enableRamp, enabled ? 1.0f : 0.0f);
}

void px_channel_pre_processor_itd_in_samples(px_channel_pre_processor* p, float itdSamples) noexcept
{
    px_itd_scaler_itd_in_samples(p->itdScaler, itdSamples);
}

void px_channel_pre_processor_itd_scale_factor(px_channel_pre_processor* p, float percent) noexcept
{
    px_itd_scaler_itd_scale_factor(p->itdScaler, percent);
}

}  // extern "C"
