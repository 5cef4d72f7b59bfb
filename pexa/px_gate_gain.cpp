/*
 * Wraps the noise gate as an opaque C handle built from a parameter bundle. After creation, each
 * setter forwards one parameter to the gate. process overwrites the buffer with the gate's gain,
 * which the caller can then multiply into audio. Every call ignores a null handle.
 */
#include "pexa/px_gate_gain.h"

#include "pexa/PxHandle.h"
#include "pexa/dynamics/Gate.h"

struct px_gate_gain : quolt::pexa::detail::PxHandle<quolt::pexa::dynamics::GateGain> {
    using PxHandle::PxHandle;
};

extern "C" {

px_gate_gain* px_gate_gain_create(const GateGainParameterBundle* parameters)
{
    // Checked first because *parameters would otherwise dereference null.
    if (!parameters)
        return nullptr;
    return quolt::pexa::detail::createHandle<px_gate_gain>(*parameters);
}

void px_gate_gain_destroy(px_gate_gain* gate) { delete gate; }

// samples is both input and output: the signal level goes in and the gain comes out.
void px_gate_gain_process(px_gate_gain* gate, float* samples, size_t count)
{
    if (gate && samples)
        gate->impl.process(samples, count);
}

void px_gate_gain_set_threshold(px_gate_gain* gate, float threshold_db)
{
    if (gate)
        gate->impl.setThreshold(threshold_db);
}

void px_gate_gain_set_hold_time(px_gate_gain* gate, size_t samples)
{
    if (gate)
        gate->impl.setHoldTime(samples);
}

void px_gate_gain_set_attack_time(px_gate_gain* gate, size_t samples)
{
    if (gate)
        gate->impl.setAttackTime(samples);
}

void px_gate_gain_set_release_time(px_gate_gain* gate, size_t samples)
{
    if (gate)
        gate->impl.setReleaseTime(samples);
}

void px_gate_gain_set_envelope_steepness(px_gate_gain* gate, float steepness)
{
    if (gate)
        gate->impl.setEnvelopeSteepness(steepness);
}

void px_gate_gain_set_envelope_follower_attack_time(px_gate_gain* gate, size_t samples)
{
    if (gate)
        gate->impl.setEnvelopeFollowerAttackTime(samples);
}

void px_gate_gain_set_envelope_follower_release_time(px_gate_gain* gate, size_t samples)
{
    if (gate)
        gate->impl.setEnvelopeFollowerReleaseTime(samples);
}

} // extern "C"
