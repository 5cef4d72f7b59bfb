#ifndef PEXA_PX_RAMP_GENERATOR_H
#define PEXA_PX_RAMP_GENERATOR_H

/* Linear gain ramps for clickless gain changes.
 * Ownership: create returns a handle the caller owns and frees with destroy (null is ignored).
 * Only create allocates; the other calls run on the audio thread without allocation or locks.
 * No exception crosses this interface: create returns null on failure. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct px_ramp_generator px_ramp_generator;

/* Ramp length = trunc(double(float(duration_ms) / 1000) * sample_rate) samples. */
px_ramp_generator* px_ramp_generator_create(int64_t duration_ms, int sample_rate, float initial_value);
void px_ramp_generator_destroy(px_ramp_generator* generator);
/* Starts a full-length ramp from the current value; a zero-length ramp jumps. */
void px_ramp_generator_set_destination_value(px_ramp_generator* generator, float target);
/* Overwrites output with the gain curve; the last value of a finished ramp is the target exactly. */
void px_ramp_generator_process(px_ramp_generator* generator, float* output, size_t count);

#ifdef __cplusplus
}
#endif

#endif
