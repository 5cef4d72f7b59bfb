/*
 * Stateless buffer and unit helpers for the C interface.
 */
#include "pexa/px_helpers.h"

#include <cmath>

#include "talm/Math.h"

extern "C" {

// Mixes source into destination, scaled by gain, so one call per source sums several buffers into
// one.
void px_merge_buffer(const float* source, float* destination, size_t count, float gain)
{
    if (!source || !destination)
        return;
    for (size_t i = 0; i < count; ++i)
        destination[i] += source[i] * gain;
}

void px_multiply_buffer(const float* a, const float* b, float* out, size_t count)
{
    if (!a || !b || !out)
        return;
    for (size_t i = 0; i < count; ++i)
        out[i] = a[i] * b[i];
}

float px_decibel_to_gain(float db) { return talm::Volume::gain(db); }

float px_gain_to_decibel(float gain) { return talm::Volume::decibel(gain, -150.0f); }

size_t px_ms_to_samples(double sample_rate, float milliseconds)
{
    // Truncates: 1.5 ms at 44100 Hz is 66.15 samples and returns 66. Negative, NaN or infinite
    // results give 0.
    const double samples = static_cast<double>(milliseconds) * sample_rate / 1000.0;
    if (!(samples > 0.0) || !std::isfinite(samples))
        return 0;
    return static_cast<size_t>(samples);
}

size_t px_samples_to_ms(size_t samples, double sample_rate)
{
    if (!(sample_rate > 0.0))
        return 0;
    // Also truncates: 480 samples at 48000 Hz give 10 ms, and 479 give 9.
    return static_cast<size_t>(static_cast<double>(samples) * 1000.0 / sample_rate);
}

bool px_is_power_of_two(int n) { return talm::isPowerOfTwo(n); }

int px_next_power_of_two(int n) { return talm::nextPowerOfTwo(n); }

} // extern "C"
