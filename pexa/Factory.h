/*
 * Declares IFactory, an abstract interface with one const creation method per object kind, and
 * Factory, which overrides each of those methods. Every method returns a std::unique_ptr to an
 * interface type, so callers depend only on IFactory and the pexa interfaces, not on concrete
 * classes. Factory declares no data members, so each result depends only on its arguments. The
 * seven converter methods also serve createBiquadCoefficientGenerator, which picks one of them by
 * filter type.
 */
#pragma once

// Creates the library's objects by interface; every object is exclusively owned by the caller.
// Creation allocates and may throw the objects' constructor exceptions; call it off the audio
// thread.

#include <cstdint>
#include <memory>

#include "pexa/dynamics/Gate.h"
#include "pexa/filter/Biquad.h"
#include "pexa/filter/Crossover.h"

namespace quolt::pexa {

// Pure interface: it holds no state, and every method must be overridden.
class IFactory {
public:
    // The destructor is virtual, so deleting a Factory through an IFactory pointer runs the right
    // destructor.
    virtual ~IFactory() = default;

    // Butterworth and Linkwitz-Riley share one signature: filter type, sample rate, frequency in
    // Hz and an unsigned order.
    virtual std::unique_ptr<crossover::ICrossoverFilter> createButterworthCrossoverFilter(
        crossover::ICrossoverFilter::Type type, int sampleRate, float frequencyHz, unsigned order) const = 0;
    virtual std::unique_ptr<crossover::ICrossoverFilter> createLinkwitzRileyCrossoverFilter(
        crossover::ICrossoverFilter::Type type, int sampleRate, float frequencyHz, unsigned order) const = 0;
    // Unlike the two crossover methods above, this one takes neither a type nor an order.
    virtual std::unique_ptr<crossover::ICrossoverFilter> createAllpassCrossoverFilter(int sampleRate,
                                                                                     float frequencyHz) const = 0;
    virtual std::unique_ptr<dynamics::IGainEnvelope> createGainEnvelope(std::uint64_t attackSamples,
                                                                        std::uint64_t releaseSamples,
                                                                        float steepness) const = 0;
    virtual std::unique_ptr<dynamics::IEnvelopeFollower> createEnvelopeFollower(std::uint64_t attackSamples,
                                                                                std::uint64_t releaseSamples) const = 0;
    // The bundle is taken by value. Factory builds the gate's envelope and follower through
    // createGainEnvelope and createEnvelopeFollower, so overriding those methods also changes the
    // gates it creates.
    virtual std::unique_ptr<dynamics::IGateGain> createGateGain(dynamics::GateGainParameterBundle parameters) const = 0;
    // The coefficients are taken by const reference and are used only to build the processor.
    virtual std::unique_ptr<IBiquadProcessor> createBiquadProcessor(const BiquadCoefficientBundle& coefficients) const = 0;
    // Throws std::out_of_range for a type outside 1 ... 7.
    virtual std::unique_ptr<IBiquadCoefficientGenerator> createBiquadCoefficientGenerator(
        IBiquadCoefficientGenerator::Type type, int sampleRate, float frequencyHz, float gainDb,
        float resonance) const = 0;
    // Each converter method returns a new converter built with no arguments; Factory selects one
    // of them in createBiquadCoefficientGenerator.
    virtual std::unique_ptr<IBiquadCoefficientConverter> createPeakCoefficientConverter() const = 0;
    virtual std::unique_ptr<IBiquadCoefficientConverter> createHighpassCoefficientConverter() const = 0;
    virtual std::unique_ptr<IBiquadCoefficientConverter> createLowpassCoefficientConverter() const = 0;
    virtual std::unique_ptr<IBiquadCoefficientConverter> createBandpassCoefficientConverter() const = 0;
    virtual std::unique_ptr<IBiquadCoefficientConverter> createHighShelfCoefficientConverter() const = 0;
    virtual std::unique_ptr<IBiquadCoefficientConverter> createLowShelfCoefficientConverter() const = 0;
    virtual std::unique_ptr<IBiquadCoefficientConverter> createAllpassCoefficientConverter() const = 0;
};

// Concrete factory: every method is const and overrides its IFactory counterpart.
class Factory : public IFactory {
public:
    std::unique_ptr<crossover::ICrossoverFilter> createButterworthCrossoverFilter(
        crossover::ICrossoverFilter::Type type, int sampleRate, float frequencyHz, unsigned order) const override;
    std::unique_ptr<crossover::ICrossoverFilter> createLinkwitzRileyCrossoverFilter(
        crossover::ICrossoverFilter::Type type, int sampleRate, float frequencyHz, unsigned order) const override;
    std::unique_ptr<crossover::ICrossoverFilter> createAllpassCrossoverFilter(int sampleRate,
                                                                             float frequencyHz) const override;
    std::unique_ptr<dynamics::IGainEnvelope> createGainEnvelope(std::uint64_t attackSamples,
                                                                std::uint64_t releaseSamples,
                                                                float steepness) const override;
    std::unique_ptr<dynamics::IEnvelopeFollower> createEnvelopeFollower(std::uint64_t attackSamples,
                                                                        std::uint64_t releaseSamples) const override;
    std::unique_ptr<dynamics::IGateGain> createGateGain(dynamics::GateGainParameterBundle parameters) const override;
    std::unique_ptr<IBiquadProcessor> createBiquadProcessor(const BiquadCoefficientBundle& coefficients) const override;
    std::unique_ptr<IBiquadCoefficientGenerator> createBiquadCoefficientGenerator(
        IBiquadCoefficientGenerator::Type type, int sampleRate, float frequencyHz, float gainDb,
        float resonance) const override;
    std::unique_ptr<IBiquadCoefficientConverter> createPeakCoefficientConverter() const override;
    std::unique_ptr<IBiquadCoefficientConverter> createHighpassCoefficientConverter() const override;
    std::unique_ptr<IBiquadCoefficientConverter> createLowpassCoefficientConverter() const override;
    std::unique_ptr<IBiquadCoefficientConverter> createBandpassCoefficientConverter() const override;
    std::unique_ptr<IBiquadCoefficientConverter> createHighShelfCoefficientConverter() const override;
    std::unique_ptr<IBiquadCoefficientConverter> createLowShelfCoefficientConverter() const override;
    std::unique_ptr<IBiquadCoefficientConverter> createAllpassCoefficientConverter() const override;
};

} // namespace quolt::pexa
