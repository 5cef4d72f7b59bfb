/*
 * Builds a per-sample gate gain. EnvelopeFollower tracks the input magnitude with separate rise
 * and fall coefficients. GateGain compares that envelope with the threshold and steps a hold,
 * attack and release state machine, using GainEnvelope to smooth its moves toward 0 and 1. process
 * writes the gain, not the audio, back into the buffer, so the caller multiplies the signal by it
 * afterwards.
 */
#include "pexa/dynamics/Gate.h"

#include "talm/Math.h"

#include <algorithm>
#include <cmath>

namespace quolt::pexa::dynamics {

namespace {

// Zero samples give 1, which leaves the state unchanged. Otherwise the steepness is capped at -2,
// so the coefficient stays below 1: 100 samples at -5 give exp(-0.05), about 0.951, and a
// steepness of -1 is treated as -2.
float envelopeCoefficient(std::uint64_t samples, float steepness)
{
    if (samples == 0)
        return 1.0f;
    return std::exp(std::min(steepness, -2.0f) / static_cast<float>(samples));
}

float followerCoefficient(std::uint64_t samples)
{
    // Zero samples give 0, so the envelope jumps straight to the input. 10 samples give exp(-0.1),
    // about 0.905.
    return samples == 0 ? 0.0f : std::exp(-1.0f / static_cast<float>(samples));
}

} // namespace

GainEnvelope::GainEnvelope(std::uint64_t attackSamples, std::uint64_t releaseSamples, float steepness)
    : attack_(attackSamples), release_(releaseSamples), steepness_(steepness)
{
    updateCoefficients();
}

void GainEnvelope::setAttackTime(std::uint64_t samples) { attack_ = samples; updateCoefficients(); }
void GainEnvelope::setReleaseTime(std::uint64_t samples) { release_ = samples; updateCoefficients(); }
void GainEnvelope::setEnvelopeSteepness(float steepness) { steepness_ = steepness; updateCoefficients(); }

void GainEnvelope::updateCoefficients()
{
    attackCoefficient_ = envelopeCoefficient(attack_, steepness_);
    releaseCoefficient_ = envelopeCoefficient(release_, steepness_);
}

// Attack and release both update the one shared state_, so a move toward 1 continues from wherever
// a move toward 0 stopped.
float GainEnvelope::calculateAttackEnvelope(float target)
{
    state_ = target * (1.0f - attackCoefficient_) + state_ * attackCoefficient_;
    return state_;
}

float GainEnvelope::calculateReleaseEnvelope(float target)
{
    state_ = target * (1.0f - releaseCoefficient_) + state_ * releaseCoefficient_;
    return state_;
}

EnvelopeFollower::EnvelopeFollower(std::uint64_t attackSamples, std::uint64_t releaseSamples)
    : attack_(attackSamples), release_(releaseSamples), attackCoefficient_(followerCoefficient(attackSamples)),
      releaseCoefficient_(followerCoefficient(releaseSamples))
{}

void EnvelopeFollower::setAttackTime(std::uint64_t samples)
{
    attack_ = samples;
    attackCoefficient_ = followerCoefficient(samples);
}

void EnvelopeFollower::setReleaseTime(std::uint64_t samples)
{
    release_ = samples;
    releaseCoefficient_ = followerCoefficient(samples);
}

float EnvelopeFollower::process(float sample)
{
    const float v = std::fabs(sample);
    const float coefficient = v > envelope_ ? attackCoefficient_ : releaseCoefficient_;
    // Moves from the new value toward the old envelope by the coefficient; coefficient 0 makes the
    // envelope equal to the input.
    envelope_ = v + (envelope_ - v) * coefficient;
    return envelope_;
}

GateGain::GateGain(const GateGainParameterBundle& parameters)
    : GateGain(parameters,
               std::make_unique<GainEnvelope>(parameters.attackTime, parameters.releaseTime,
                                              parameters.envelopeSteepness),
               std::make_unique<EnvelopeFollower>(parameters.envelopeFollowerAttackTime,
                                                  parameters.envelopeFollowerReleaseTime))
{}

GateGain::GateGain(const GateGainParameterBundle& parameters, std::unique_ptr<IGainEnvelope> envelope,
                   std::unique_ptr<IEnvelopeFollower> follower)
    : thresholdGain_(talm::Volume::gain(parameters.threshold)), thresholdDb_(parameters.threshold),
      parameters_(parameters), envelope_(std::move(envelope)), follower_(std::move(follower)),
      peakFollower_(dynamic_cast<EnvelopeFollower*>(follower_.get()))
{}

void GateGain::process(float* samples, std::size_t count)
{
    if (peakFollower_ != nullptr)
        run(samples, count, [f = peakFollower_](float x) { return f->EnvelopeFollower::process(x); });
    else
        run(samples, count, [f = follower_.get()](float x) { return f->process(x); });
}

template <typename Follow>
void GateGain::run(float* samples, std::size_t count, Follow follow)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float envelope = follow(samples[i]);
        // The gate wants to be open (1) only while the envelope is strictly above the threshold
        // gain.
        const float target = thresholdGain_ < envelope ? 1.0f : 0.0f;
        // Closing: hold for holdTime samples, then attackTime samples of smoothing toward 0, then
        // a snap to 0. Example: with hold 2 and attack 3, an open gate keeps gain 1 for two
        // samples, is smoothed for three and reads 0 on the sixth.
        if (gain_ > target) {
            if (holdCounter_ < parameters_.holdTime) {
                ++holdCounter_;
            } else if (attackCounter_ < parameters_.attackTime) {
                ++attackCounter_;
                gain_ = envelope_->calculateAttackEnvelope(0.0f);
            } else {
                attackCounter_ = 0;
                gain_ = 0.0f;
            }
            releaseCounter_ = 0;
        } else if (gain_ < target) {
            if (releaseCounter_ < parameters_.releaseTime) {
                ++releaseCounter_;
                gain_ = envelope_->calculateReleaseEnvelope(1.0f);
            } else {
                releaseCounter_ = 0;
                gain_ = 1.0f;
            }
            holdCounter_ = 0;
            attackCounter_ = 0;
        }
        // When gain_ already equals the target, neither branch runs and every counter keeps its
        // value.
        samples[i] = gain_;
    }
}

void GateGain::setThreshold(float thresholdDb)
{
    thresholdDb_ = thresholdDb;
    parameters_.threshold = thresholdDb;
    thresholdGain_ = talm::Volume::gain(thresholdDb);
}

void GateGain::setAttackTime(std::uint64_t samples)
{
    // run compares its counters with parameters_, so the new time takes effect on the next sample,
    // even in the middle of a phase.
    parameters_.attackTime = samples;
    envelope_->setAttackTime(samples);
}

void GateGain::setReleaseTime(std::uint64_t samples)
{
    parameters_.releaseTime = samples;
    envelope_->setReleaseTime(samples);
}

void GateGain::setEnvelopeSteepness(float steepness)
{
    parameters_.envelopeSteepness = steepness;
    envelope_->setEnvelopeSteepness(steepness);
}

void GateGain::setEnvelopeFollowerAttackTime(std::uint64_t samples)
{
    parameters_.envelopeFollowerAttackTime = samples;
    follower_->setAttackTime(samples);
}

void GateGain::setEnvelopeFollowerReleaseTime(std::uint64_t samples)
{
    parameters_.envelopeFollowerReleaseTime = samples;
    follower_->setReleaseTime(samples);
}

} // namespace quolt::pexa::dynamics
