#ifndef PEXA_PX_GATE_GAIN_H
#define PEXA_PX_GATE_GAIN_H

/* Noise gate producing a gate gain curve (0 closed, 1 open).
 * Ownership: create returns a handle the caller owns and frees with destroy (null is ignored);
 * the parameter bundle is copied. Only create allocates; process and the setters run on the
 * audio thread without allocation or locks. No exception crosses this interface: create
 * returns null on failure or a null bundle. Times are in samples. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GateGainParameterBundle {
    float threshold; /* dB */
    uint64_t holdTime;
    uint64_t attackTime;
    uint64_t releaseTime;
    float envelopeSteepness; /* values above -2 act as -2 */
    uint64_t envelopeFollowerAttackTime;
    uint64_t envelopeFollowerReleaseTime;
} GateGainParameterBundle;

typedef struct px_gate_gain px_gate_gain;

px_gate_gain* px_gate_gain_create(const GateGainParameterBundle* parameters);
void px_gate_gain_destroy(px_gate_gain* gate);
/* Replaces the samples by the gate gain. */
void px_gate_gain_process(px_gate_gain* gate, float* samples, size_t count);
void px_gate_gain_set_threshold(px_gate_gain* gate, float threshold_db);
void px_gate_gain_set_hold_time(px_gate_gain* gate, size_t samples);
void px_gate_gain_set_attack_time(px_gate_gain* gate, size_t samples);
void px_gate_gain_set_release_time(px_gate_gain* gate, size_t samples);
void px_gate_gain_set_envelope_steepness(px_gate_gain* gate, float steepness);
void px_gate_gain_set_envelope_follower_attack_time(px_gate_gain* gate, size_t samples);
void px_gate_gain_set_envelope_follower_release_time(px_gate_gain* gate, size_t samples);

#ifdef __cplusplus
}
#endif

#endif
