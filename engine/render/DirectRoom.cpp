/*
 * Builds and runs the direct and room signal paths of one ear. The convolved create functions give
 * a path its own CrossfadedManager; the unconvolved ones leave that pointer null, so process and
 * the IR updates need a convolved path. The direct path convolves and then applies a low shelf.
 * The room path delays its input along a ramp, convolves, multiplies by a level ramp and applies a
 * low shelf. The ambience and delay setters only set targets and coefficients, which the next
 * process call picks up. If creation fails at any point, the matching destroy function runs on the
 * partly built struct.
 */
#include "engine/render/DirectRoom.h"

#include "engine/render/PreparedIrImpl.h"
#include "vellserial/DataSetLayout.h"

#include <algorithm>
#include <cmath>
#include <new>

using quolt::mirova::render::allocateFloats;
using quolt::mirova::render::freeFloats;

namespace {

using quolt::pexa::convolution::Channel;
using quolt::pexa::convolution::CrossfadedManager;
using quolt::pexa::convolution::Mode;
constexpr BiquadType kLowShelf = BiquadTypeLowShelf;
// Capacity of the room's variable delay, which is 0.5 s at 48 kHz.
constexpr size_t kMaxRoomDelaySamples = 24000;

// The generator keeps the frequency and Q it was created with, so only the gain changes; the new
// coefficients replace the shelf's current ones.
void setShelfGain(px_biquad_generator_handle generator, px_biquad_processor_handle shelf, float gainDb) noexcept
{
    px_biquad_coefficient_generator_set_gain(generator, gainDb);
    px_biquad_processor_set_coefficients(shelf, px_biquad_coefficient_generator_generate(generator));
}

// Only a call of exactly one block is convolved; any other count writes silence, so a short or
// long block gives zeros rather than a partial result.
void convolve(CrossfadedManager* convolver, const float* input, float* output, size_t count) noexcept
{
    if (count != static_cast<size_t>(convolver->getBlockSize())) {
        std::fill_n(output, count, 0.0f);
        return;
    }
    convolver->process(Channel(const_cast<float*>(input), count), Channel(output, count));
}

// The struct is value-initialized, so members not yet built are null when px_direct_destroy runs
// from the catch block; the catch also covers a throwing CrossfadedManager constructor.
px_direct* createDirect(int sampleRate, size_t blockSize, bool convolved)
{
    auto* d = new (std::nothrow) px_direct{};
    if (d == nullptr)
        return nullptr;
    try {
        d->blockSize = blockSize;
        // This sets the cap on the IR length that px_direct_update_ir passes on, and the IR length
        // the convolver is built for.
        d->irCapacity = quolt::vellserial::directIrCapacity(sampleRate);
        if (convolved)
            d->convolver = new CrossfadedManager(static_cast<int>(blockSize), static_cast<int>(d->irCapacity),
                                                 Mode::Automatic, static_cast<int>(px_path_crossfade_samples(sampleRate)));
        // The shelf starts at 0 dB, 300 Hz, Q 0.5; px_direct_ambience changes only its gain later.
        d->shelfGenerator = px_biquad_coefficient_generator_create(kLowShelf, sampleRate, 300.0f, 0.0f, 0.5f);
        if (!d->shelfGenerator)
            throw std::bad_alloc();
        d->shelf = px_biquad_processor_create(px_biquad_coefficient_generator_generate(d->shelfGenerator));
        if (!d->shelf)
            throw std::bad_alloc();
    } catch (...) {
        px_direct_destroy(d);
        return nullptr;
    }
    return d;
}

// Mirrors createDirect; the room path adds a delay ramp and buffer, the variable delay, and a
// level ramp and buffer.
px_room* createRoom(int sampleRate, size_t blockSize, bool convolved)
{
    auto* r = new (std::nothrow) px_room{};
    if (r == nullptr)
        return nullptr;
    try {
        r->sampleRate = sampleRate;
        r->blockSize = blockSize;
        r->irCapacity = quolt::vellserial::roomIrCapacity(sampleRate);
        if (convolved)
            r->convolver = new CrossfadedManager(static_cast<int>(blockSize), static_cast<int>(r->irCapacity),
                                                 Mode::Automatic, static_cast<int>(px_path_crossfade_samples(sampleRate)));
        // The delay ramp starts at 0 samples, and px_room_room_part_delay_in_samples moves its
        // target.
        r->delayRamp = px_ramp_generator_create(1, sampleRate, 0.0f);
        r->delayBuffer = allocateFloats(blockSize);
        r->delay = px_vardelay_processor_create(kMaxRoomDelaySamples);
        // The level ramp starts at unity, which matches levelTarget, so the first blocks pass at 0
        // dB until an ambience is set.
        r->levelRamp = px_ramp_generator_create(200, sampleRate, 1.0f);
        r->levelBuffer = allocateFloats(blockSize);
        r->levelTarget = 1.0f;
        r->shelfGenerator = px_biquad_coefficient_generator_create(kLowShelf, sampleRate, 500.0f, 0.0f, 0.5f);
        if (!r->delayRamp || !r->delay || !r->levelRamp || !r->shelfGenerator)
            throw std::bad_alloc();
        r->shelf = px_biquad_processor_create(px_biquad_coefficient_generator_generate(r->shelfGenerator));
        if (!r->shelf)
            throw std::bad_alloc();
    } catch (...) {
        px_room_destroy(r);
        return nullptr;
    }
    return r;
}

}  // namespace

extern "C" {

// Truncates toward zero: 48000 Hz gives 48 samples and 44100 Hz gives 44.
size_t px_path_crossfade_samples(int sampleRate)
{
    return static_cast<size_t>(static_cast<double>(sampleRate) * 0.001);
}

px_direct* px_direct_create(int sampleRate, size_t blockSize)
{
    return createDirect(sampleRate, blockSize, true);
}

px_direct* px_direct_create_unconvolved(int sampleRate, size_t blockSize)
{
    return createDirect(sampleRate, blockSize, false);
}

void px_direct_destroy(px_direct* d)
{
    if (d == nullptr)
        return;
    delete d->convolver;
    px_biquad_coefficient_generator_destroy(d->shelfGenerator);
    px_biquad_processor_destroy(d->shelf);
    delete d;
}

void px_direct_process(px_direct* d, const float* input, float* output, size_t count) noexcept
{
    // The convolution fills output from input; the shelf then works on output in place.
    convolve(d->convolver, input, output, count);
    px_direct_shape(d, output, count);
}

void px_direct_shape(px_direct* d, float* output, size_t count) noexcept
{
    px_biquad_processor_process(d->shelf, output, count);
}

void px_direct_update_ir(px_direct* d, const float* ir, size_t length) noexcept
{
    // An IR longer than irCapacity is truncated to its first irCapacity samples.
    d->convolver->setIr(Channel(const_cast<float*>(ir), std::min(length, d->irCapacity)));
}

bool px_direct_update_prepared_ir(px_direct* d, const px_prepared_ir* ir) noexcept
{
    // A null IR or one with rest set returns false and leaves the convolver untouched; otherwise
    // the result is setIr's.
    return ir != nullptr && !ir->rest && d->convolver->setIr(ir->spectra);
}

void px_direct_ambience(px_direct* d, float ambience) noexcept
{
    // Only a negative ambience raises the shelf: -50 gives +2 dB, and any ambience of 0 or more
    // gives 0 dB.
    d->shelfGainDb = ambience < 0.0f ? -0.04f * ambience : 0.0f;
    setShelfGain(d->shelfGenerator, d->shelf, d->shelfGainDb);
}

float px_direct_shelf_gain(const px_direct* d) noexcept
{
    return d->shelfGainDb;
}

px_room* px_room_create(int sampleRate, size_t blockSize)
{
    return createRoom(sampleRate, blockSize, true);
}

px_room* px_room_create_unconvolved(int sampleRate, size_t blockSize)
{
    return createRoom(sampleRate, blockSize, false);
}

void px_room_destroy(px_room* r)
{
    if (r == nullptr)
        return;
    delete r->convolver;
    px_ramp_generator_destroy(r->delayRamp);
    px_vardelay_processor_destroy(r->delay);
    px_ramp_generator_destroy(r->levelRamp);
    px_biquad_coefficient_generator_destroy(r->shelfGenerator);
    px_biquad_processor_destroy(r->shelf);
    freeFloats(r->delayBuffer);
    freeFloats(r->levelBuffer);
    delete r;
}

// The input buffer is overwritten by its delayed version first, and that delayed signal is what
// gets convolved.
void px_room_process(px_room* r, float* input, float* output, size_t count) noexcept
{
    px_room_delay_input(r, input, count);
    convolve(r->convolver, input, output, count);
    px_room_shape(r, output, count);
}

void px_room_delay_input(px_room* r, float* input, size_t count) noexcept
{
    // The ramp writes one delay value per sample, gliding toward the target, and the variable
    // delay reads them as it processes input in place.
    px_ramp_generator_process(r->delayRamp, r->delayBuffer, count);
    px_vardelay_processor_process(r->delay, input, r->delayBuffer, count);
}

void px_room_shape(px_room* r, float* output, size_t count) noexcept
{
    px_ramp_generator_process(r->levelRamp, r->levelBuffer, count);
    // The level is applied before the shelf, with both working in place on output.
    px_multiply_buffer(output, r->levelBuffer, output, count);
    px_biquad_processor_process(r->shelf, output, count);
}

void px_room_update_ir(px_room* r, const float* ir, size_t length) noexcept
{
    r->convolver->setIr(Channel(const_cast<float*>(ir), std::min(length, r->irCapacity)));
}

bool px_room_update_prepared_ir(px_room* r, const px_prepared_ir* ir) noexcept
{
    return ir != nullptr && !ir->rest && r->convolver->setIr(ir->spectra);
}

void px_room_room_part_delay_in_samples(px_room* r, float delaySamples) noexcept
{
    px_ramp_generator_set_destination_value(r->delayRamp, delaySamples);
}

void px_room_ambience(px_room* r, float ambience) noexcept
{
    // The level runs from -7 dB at ambience -100 through 0 dB at 0 to +7 dB at 100, converted to a
    // linear factor.
    r->levelTarget = px_decibel_to_gain(7.0f * ambience / 100.0f);
    // Only a positive ambience cuts the shelf: 50 gives -3 dB and 100 gives -6 dB, while negative
    // values give 0 dB.
    r->shelfGainDb = -6.0f * std::max(ambience / 100.0f, 0.0f);
    px_ramp_generator_set_destination_value(r->levelRamp, r->levelTarget);
    setShelfGain(r->shelfGenerator, r->shelf, r->shelfGainDb);
}

float px_room_shelf_gain(const px_room* r) noexcept
{
    return r->shelfGainDb;
}

// Returns the stored target, not where the level ramp currently stands.
float px_room_level_target(const px_room* r) noexcept
{
    return r->levelTarget;
}

}  // extern "C"
