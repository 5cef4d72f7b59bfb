/*
 * Runs headphone correction on one ear's signal, in place. Processing keeps a dry copy and
 * convolves, then crossfades per sample between the dry signal times 0.8 and the convolved signal,
 * as modelFade moves toward hasModel. It then filters a copy through the low and high shelves and
 * crossfades per sample toward the filtered copy, as filterFade moves toward filterActive. Both
 * fades use the same fadeStep and carry over between blocks.
 */
#include "engine/render/HpcProcessor.h"

#include <algorithm>
#include <new>

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

namespace {

constexpr int kAutomaticMode = 3;
constexpr BiquadType kHighShelf = BiquadTypeHighShelf;
constexpr BiquadType kLowShelf = BiquadTypeLowShelf;
// Gain of the dry path used while modelFade is below 1.
constexpr float kNoModelGain = 0.8f;

// The whole buffer is zeroed first, so a shorter IR leaves a zero tail and a null IR gives an
// all-zero IR. The convolver always gets the full irCapacity.
void loadIr(px_hpc_processor* p, const float* ir, size_t length) noexcept
{
    std::fill_n(p->irBuffer, p->irCapacity, 0.0f);
    if (ir != nullptr)
        std::copy_n(ir, std::min<size_t>(length, p->irCapacity), p->irBuffer);
    px_convolution_set_ir(p->convolver, p->irBuffer, p->irCapacity);
}

// Moves one step toward 1 when on and toward 0 when off, clamped: from 0.4 with step 0.5 it goes
// to 0.9, then to 1.0.
float advanceFade(float fade, bool on, float step) noexcept
{
    // step may be +inf: the fade then reaches its end point at once.
    return std::clamp(fade + (on ? step : -step), 0.0f, 1.0f);
}

}  // namespace

extern "C" {

px_hpc_processor* px_hpc_processor_create(const px_hpc_processor_config* config, int filterActive,
                                          px_hpc_shelf_gains gains)
{
    auto* p = new (std::nothrow) px_hpc_processor{};
    if (p == nullptr)
        return nullptr;
    try {
        p->sampleRate = config->sampleRate;
        p->blockSize = config->blockSize;
        p->dryBuffer = allocateFloats(p->blockSize);
        p->filterBuffer = allocateFloats(p->blockSize);
        // Only the lowest bit counts, so a filterActive of 2 means off.
        p->filterActive = (filterActive & 1) != 0;
        const double rate = config->sampleRate;
        // The fades span 0.01 ms, so a switch completes within a few samples.
        p->fadeStep = 1.0f / static_cast<float>(px_ms_to_samples(rate, 0.01f));
        p->modelFade = 0.0f;
        // The shelves start fully in; if the filter is off they fade out over the first samples.
        p->filterFade = 1.0f;
        // A model counts only with a non-null IR and a length above 0; otherwise the output starts
        // and stays on the dry × 0.8 path.
        p->hasModel = config->ir != nullptr && config->irLength > 0;
        // 103 ms, for example 4944 samples at 48 kHz; both the convolver and irBuffer use this
        // size.
        p->irCapacity = px_ms_to_samples(rate, 103.0f);
        p->irBuffer = allocateFloats(p->irCapacity);
        p->lowShelfGenerator =
            px_biquad_coefficient_generator_create(kLowShelf, config->sampleRate, 200.0f, gains.lowShelfDb, 2.5f);
        p->highShelfGenerator =
            px_biquad_coefficient_generator_create(kHighShelf, config->sampleRate, 8000.0f, gains.highShelfDb, 0.75f);
        if (!p->lowShelfGenerator || !p->highShelfGenerator)
            throw std::bad_alloc();
        // The shelves are created as pass-through and then given the generated shelf coefficients.
        const px_biquad_coefficients identity = makeBiquadCoefficients(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        p->lowShelf = px_biquad_processor_create(identity);
        p->highShelf = px_biquad_processor_create(identity);
        if (!p->lowShelf || !p->highShelf)
            throw std::bad_alloc();
        px_biquad_processor_set_coefficients(p->lowShelf, px_biquad_coefficient_generator_generate(p->lowShelfGenerator));
        px_biquad_processor_set_coefficients(p->highShelf,
                                             px_biquad_coefficient_generator_generate(p->highShelfGenerator));
        p->convolver = px_convolution_create(static_cast<int>(p->blockSize), static_cast<int>(p->irCapacity),
                                             kAutomaticMode);
        if (!p->convolver)
            throw std::bad_alloc();
        loadIr(p, config->ir, config->irLength);
    } catch (...) {
        px_hpc_processor_destroy(p);
        return nullptr;
    }
    return p;
}

void px_hpc_processor_destroy(px_hpc_processor* p)
{
    if (p == nullptr)
        return;
    px_convolution_destroy(p->convolver);
    px_biquad_coefficient_generator_destroy(p->lowShelfGenerator);
    px_biquad_processor_destroy(p->lowShelf);
    px_biquad_coefficient_generator_destroy(p->highShelfGenerator);
    px_biquad_processor_destroy(p->highShelf);
    freeFloats(p->irBuffer);
    freeFloats(p->dryBuffer);
    freeFloats(p->filterBuffer);
    delete p;
}

void px_hpc_processor_process(px_hpc_processor* p, float* x, size_t n) noexcept
{
    // Clamped to blockSize because dryBuffer and filterBuffer hold only that many samples.
    n = std::min<size_t>(n, p->blockSize);
    // The dry copy is needed because the convolution writes its result into x.
    std::copy_n(x, n, p->dryBuffer);
    px_convolution_process(p->convolver, p->dryBuffer, x, n);
    for (size_t i = 0; i < n; ++i) {
        p->modelFade = advanceFade(p->modelFade, p->hasModel, p->fadeStep);
        // With modelFade 0.5, x becomes half of 0.8 × dry plus half of the convolved sample.
        x[i] = (1.0f - p->modelFade) * (p->dryBuffer[i] * kNoModelGain) + p->modelFade * x[i];
    }
    // The shelves filter a copy, so x still holds the unfiltered signal for the crossfade. They
    // run on every block even when off, so their state stays current.
    std::copy_n(x, n, p->filterBuffer);
    px_biquad_processor_process(p->lowShelf, p->filterBuffer, n);
    px_biquad_processor_process(p->highShelf, p->filterBuffer, n);
    for (size_t i = 0; i < n; ++i) {
        p->filterFade = advanceFade(p->filterFade, p->filterActive, p->fadeStep);
        x[i] = (1.0f - p->filterFade) * x[i] + p->filterFade * p->filterBuffer[i];
    }
}

void px_hpc_processor_model(px_hpc_processor* p, const float* ir, size_t length) noexcept
{
    // A null IR sets hasModel false so the output fades back to dry × 0.8, and the old IR stays
    // loaded. A non-null IR with length 0 sets hasModel true with an all-zero IR.
    p->hasModel = ir != nullptr;
    if (ir != nullptr)
        loadIr(p, ir, length);
}

void px_hpc_processor_ls_gain(px_hpc_processor* p, float gainDb) noexcept
{
    px_biquad_coefficient_generator_set_gain(p->lowShelfGenerator, gainDb);
    px_biquad_processor_set_coefficients(p->lowShelf, px_biquad_coefficient_generator_generate(p->lowShelfGenerator));
}

void px_hpc_processor_hs_gain(px_hpc_processor* p, float gainDb) noexcept
{
    px_biquad_coefficient_generator_set_gain(p->highShelfGenerator, gainDb);
    px_biquad_processor_set_coefficients(p->highShelf,
                                         px_biquad_coefficient_generator_generate(p->highShelfGenerator));
}

void px_hpc_processor_filter_active(px_hpc_processor* p, bool active) noexcept
{
    // Any change resets filterFade to 0. Switching on fades the shelves in from 0, while switching
    // off takes them out at once, since the fade is already at its end point.
    if (active != p->filterActive)
        p->filterFade = 0.0f;
    p->filterActive = active;
}

}  // extern "C"
