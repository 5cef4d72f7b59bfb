#ifndef PEXA_PX_BIQUAD_H
#define PEXA_PX_BIQUAD_H

/* Biquad coefficient generators and processors.
 * Ownership: create returns a handle the caller owns and frees with the matching destroy
 * (null is ignored). Allocation happens only in create; every other call is allocation- and
 * lock-free and may run on the audio thread. A handle belongs to one thread at a time.
 * No exception crosses this interface: create returns null on failure or an unknown type. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum BiquadType {
    BiquadTypePeak = 0,
    BiquadTypeHighpass = 1,
    BiquadTypeLowpass = 2,
    BiquadTypeBandpass = 3,
    BiquadTypeHighShelf = 4,
    BiquadTypeLowShelf = 5,
    BiquadTypeAllpass = 6
} BiquadType;

/* H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
typedef struct px_biquad_coefficients {
    float b0;
    float b1;
    float b2;
    float a1;
    float a2;
} px_biquad_coefficients;

typedef struct px_biquad_coefficient_generator px_biquad_coefficient_generator;
typedef struct px_biquad_processor px_biquad_processor;

/* resonance: Q for peak, high-pass, low-pass and band-pass; shelf slope S for the shelves. */
px_biquad_coefficient_generator* px_biquad_coefficient_generator_create(BiquadType type, int sample_rate,
                                                                        float frequency_hz, float gain_db,
                                                                        float resonance);
void px_biquad_coefficient_generator_destroy(px_biquad_coefficient_generator* generator);
void px_biquad_coefficient_generator_set_frequency(px_biquad_coefficient_generator* generator, float frequency_hz);
void px_biquad_coefficient_generator_set_gain(px_biquad_coefficient_generator* generator, float gain_db);
void px_biquad_coefficient_generator_set_resonance(px_biquad_coefficient_generator* generator, float resonance);
/* Frequency clamped to [0, 0.458] of the sample rate. A null handle gives the identity filter. */
px_biquad_coefficients px_biquad_coefficient_generator_generate(const px_biquad_coefficient_generator* generator);

/* Filter state starts cleared. */
px_biquad_processor* px_biquad_processor_create(px_biquad_coefficients coefficients);
void px_biquad_processor_destroy(px_biquad_processor* processor);
/* Keeps the filter state, so coefficient changes do not click. */
void px_biquad_processor_set_coefficients(px_biquad_processor* processor, px_biquad_coefficients coefficients);
/* Transposed direct form II, in place. */
void px_biquad_processor_process(px_biquad_processor* processor, float* samples, size_t count);

#ifdef __cplusplus
}
#endif

#endif
