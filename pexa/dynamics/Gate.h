#pragma once

// Noise gate that turns a signal into a gate gain curve, with its envelope helpers.
// Construction allocates; process() and the setters are real-time safe.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pexa/IInPlaceChannelProcessor.h"
#include "pexa/px_gate_gain.h"

namespace quolt::pexa::dynamics {

using GateGainParameterBundle = ::GateGainParameterBundle;

// One-pole smoothing toward a target; attack and release share one state.
class IGainEnvelope {
public:
    virtual ~IGainEnvelope() = default;
    virtual void setAttackTime(std::uint64_t samples) = 0;
    virtual void setReleaseTime(std::uint64_t samples) = 0;
    virtual void setEnvelopeSteepness(float steepness) = 0;
    virtual float calculateAttackEnvelope(float target) = 0;
    virtual float calculateReleaseEnvelope(float target) = 0;
};

// Coefficient exp(min(steepness, -2) / T), or 1 for T = 0.
class GainEnvelope : public IGainEnvelope {
public:
    GainEnvelope(std::uint64_t attackSamples, std::uint64_t releaseSamples, float steepness);

    void setAttackTime(std::uint64_t samples) override;
    void setReleaseTime(std::uint64_t samples) override;
    void setEnvelopeSteepness(float steepness) override;
    float calculateAttackEnvelope(float target) override;
    float calculateReleaseEnvelope(float target) override;

private:
    void updateCoefficients();

    std::uint64_t attack_;
    std::uint64_t release_;
    float steepness_;
    float attackCoefficient_ = 1.0f;
    float releaseCoefficient_ = 1.0f;
    float state_ = 0.0f;
};

class IEnvelopeFollower {
public:
    virtual ~IEnvelopeFollower() = default;
    virtual void setAttackTime(std::uint64_t samples) = 0;
    virtual void setReleaseTime(std::uint64_t samples) = 0;
    virtual float process(float sample) = 0;
};

// Peak follower with coefficients exp(-1/T); a time of 0 gives no smoothing.
class EnvelopeFollower : public IEnvelopeFollower {
public:
    EnvelopeFollower(std::uint64_t attackSamples, std::uint64_t releaseSamples);

    void setAttackTime(std::uint64_t samples) override;
    void setReleaseTime(std::uint64_t samples) override;
    float process(float sample) override;

private:
    std::uint64_t attack_;
    std::uint64_t release_;
    float attackCoefficient_;
    float releaseCoefficient_;
    float envelope_ = 0.0f;
};

class IGateGain : public IInPlaceChannelProcessor {
public:
    void process(talm::ChannelView<float>& channel) override = 0;
    virtual void setThreshold(float thresholdDb) = 0;
    virtual void setHoldTime(std::uint64_t samples) = 0;
    virtual void setAttackTime(std::uint64_t samples) = 0;
    virtual void setReleaseTime(std::uint64_t samples) = 0;
    virtual void setEnvelopeSteepness(float steepness) = 0;
    virtual void setEnvelopeFollowerAttackTime(std::uint64_t samples) = 0;
    virtual void setEnvelopeFollowerReleaseTime(std::uint64_t samples) = 0;
};

// Replaces each sample by the gate gain (0 closed, 1 open). Starts closed. Closing waits for
// the hold time, then follows the attack envelope; opening follows the release envelope; both
// end on exactly 0 or 1.
class GateGain : public IGateGain {
public:
    explicit GateGain(const GateGainParameterBundle& parameters);
    GateGain(const GateGainParameterBundle& parameters, std::unique_ptr<IGainEnvelope> envelope,
             std::unique_ptr<IEnvelopeFollower> follower);

    void process(talm::ChannelView<float>& channel) override { process(channel.data(), channel.size()); }
    void process(float* samples, std::size_t count);

    void setThreshold(float thresholdDb) override;
    void setHoldTime(std::uint64_t samples) override { parameters_.holdTime = samples; }
    void setAttackTime(std::uint64_t samples) override;
    void setReleaseTime(std::uint64_t samples) override;
    void setEnvelopeSteepness(float steepness) override;
    void setEnvelopeFollowerAttackTime(std::uint64_t samples) override;
    void setEnvelopeFollowerReleaseTime(std::uint64_t samples) override;

    float getGain() const { return gain_; }

private:
    float thresholdGain_;
    float thresholdDb_;
    GateGainParameterBundle parameters_;
    float gain_ = 0.0f;
    std::uint64_t holdCounter_ = 0;
    std::uint64_t attackCounter_ = 0;
    std::uint64_t releaseCounter_ = 0;
    std::unique_ptr<IGainEnvelope> envelope_;
    std::unique_ptr<IEnvelopeFollower> follower_;
    // follower_ when it is our own peak follower, whose per-sample step is then called directly.
    EnvelopeFollower* peakFollower_ = nullptr;

    template <typename Follow>
    void run(float* samples, std::size_t count, Follow follow);
};

} // namespace quolt::pexa::dynamics
