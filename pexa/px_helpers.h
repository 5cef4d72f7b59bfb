#ifndef PEXA_PX_HELPERS_H
#define PEXA_PX_HELPERS_H

/* Buffer and conversion helpers. Stateless, allocation- and lock-free, safe from any thread;
 * nothing here throws. Arrays must hold count values. */

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* destination[i] += source[i] * gain */
void px_merge_buffer(const float* source, float* destination, size_t count, float gain);
/* out[i] = a[i] * b[i]; out may be a or b. */
void px_multiply_buffer(const float* a, const float* b, float* out, size_t count);

/* 10^(dB/20) */
float px_decibel_to_gain(float db);
/* -150 for a gain <= 0, else 20 log10(gain). */
float px_gain_to_decibel(float gain);
/* trunc(ms * rate / 1000) in double precision; negative or non-finite results give 0. */
size_t px_ms_to_samples(double sample_rate, float milliseconds);
/* trunc(samples * 1000 / rate) whole milliseconds; 0 for a non-positive rate. */
size_t px_samples_to_ms(size_t samples, double sample_rate);
/* True only for n >= 2 with one bit set. */
bool px_is_power_of_two(int n);
/* Smallest power of two strictly greater than n (512 -> 1024, 0 -> 1). */
int px_next_power_of_two(int n);

#ifdef __cplusplus
}
#endif

#endif
