#ifndef PEXA_PX_DELAY_H
#define PEXA_PX_DELAY_H

/* Fixed and per-sample variable integer delay lines.
 * Ownership: create returns a handle the caller owns and frees with the matching destroy
 * (null is ignored). Only create allocates the ring buffer; set and process run on the audio
 * thread without allocation or locks. No exception crosses this interface: create returns null
 * on failure. Delays beyond the maximum given at creation are clamped to it. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct px_delay_processor px_delay_processor;
typedef struct px_vardelay_processor px_vardelay_processor;

px_delay_processor* px_delay_processor_create(size_t maximum_delay, size_t delay);
void px_delay_processor_destroy(px_delay_processor* processor);
/* Takes effect on the next sample, without interpolation. */
void px_delay_processor_set_delay_samples(px_delay_processor* processor, size_t delay);
void px_delay_processor_process(px_delay_processor* processor, float* samples, size_t count);

px_vardelay_processor* px_vardelay_processor_create(size_t maximum_delay);
void px_vardelay_processor_destroy(px_vardelay_processor* processor);
/* delays[i] applies to samples[i]; its integer part is used, negative values act as 0. */
void px_vardelay_processor_process(px_vardelay_processor* processor, float* samples, const float* delays,
                                   size_t count);

#ifdef __cplusplus
}
#endif

#endif
