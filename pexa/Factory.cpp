/*
 * Implements IFactory by building each concrete crossover, dynamics or biquad class with
 * std::make_unique and returning it as its interface. Two methods combine other creations.
 * createGateGain gets its gain envelope and envelope follower through this factory's own virtual
 * create methods. createBiquadCoefficientGenerator picks a converter by filter type and hands it
 * to the generator. Because these inner calls are virtual, a subclass that overrides a converter
 * or envelope method changes what the combined objects receive.
 */
#include "pexa/Factory.h"

#include <stdexcept>

namespace quolt::pexa {

// Type, rate, frequency and order are passed through unchanged, so any check on them belongs to
// the filter's own constructor.
std::unique_ptr<crossover::ICrossoverFilter> Factory::createButterworthCrossoverFilter(
    crossover::ICrossoverFilter::Type type, int sampleRate, float frequencyHz, unsigned order) const
{
    return std::make_unique<crossover::ButterworthFilter>(type, sampleRate, frequencyHz, order);
}

std::unique_ptr<crossover::ICrossoverFilter> Factory::createLinkwitzRileyCrossoverFilter(
    crossover::ICrossoverFilter::Type type, int sampleRate, float frequencyHz, unsigned order) const
{
    return std::make_unique<crossover::LinkwitzRileyFilter>(type, sampleRate, frequencyHz, order);
}

std::unique_ptr<crossover::ICrossoverFilter> Factory::createAllpassCrossoverFilter(int sampleRate,
                                                                                  float frequencyHz) const
{
    // Unlike the other two crossovers, this one receives neither a type nor an order.
    return std::make_unique<crossover::AllpassFilter>(sampleRate, frequencyHz);
}

std::unique_ptr<dynamics::IGainEnvelope> Factory::createGainEnvelope(std::uint64_t attackSamples,
                                                                     std::uint64_t releaseSamples,
                                                                     float steepness) const
{
    return std::make_unique<dynamics::GainEnvelope>(attackSamples, releaseSamples, steepness);
}

std::unique_ptr<dynamics::IEnvelopeFollower> Factory::createEnvelopeFollower(std::uint64_t attackSamples,
                                                                             std::uint64_t releaseSamples) const
{
    return std::make_unique<dynamics::EnvelopeFollower>(attackSamples, releaseSamples);
}

std::unique_ptr<dynamics::IGateGain> Factory::createGateGain(dynamics::GateGainParameterBundle parameters) const
{
    // The bundle's attackTime, releaseTime and envelopeSteepness go to the gain envelope, and its
    // two envelopeFollower times go to the follower. The bundle itself is also passed to GateGain,
    // which takes ownership of both parts.
    return std::make_unique<dynamics::GateGain>(parameters, createGainEnvelope(parameters.attackTime,
                                                                               parameters.releaseTime,
                                                                               parameters.envelopeSteepness),
                                                createEnvelopeFollower(parameters.envelopeFollowerAttackTime,
                                                                       parameters.envelopeFollowerReleaseTime));
}

std::unique_ptr<IBiquadProcessor> Factory::createBiquadProcessor(const BiquadCoefficientBundle& coefficients) const
{
    return std::make_unique<BiquadProcessor>(coefficients);
}

std::unique_ptr<IBiquadCoefficientGenerator> Factory::createBiquadCoefficientGenerator(
    IBiquadCoefficientGenerator::Type type, int sampleRate, float frequencyHz, float gainDb, float resonance) const
{
    // The converter for type t is the (t - 1)-th converter operation.
    std::unique_ptr<IBiquadCoefficientConverter> converter;
    // A type not listed below throws before any generator is built, leaving converter empty.
    switch (type) {
    case IBiquadCoefficientGenerator::Peak: converter = createPeakCoefficientConverter(); break;
    case IBiquadCoefficientGenerator::Highpass: converter = createHighpassCoefficientConverter(); break;
    case IBiquadCoefficientGenerator::Lowpass: converter = createLowpassCoefficientConverter(); break;
    case IBiquadCoefficientGenerator::Bandpass: converter = createBandpassCoefficientConverter(); break;
    case IBiquadCoefficientGenerator::HighShelf: converter = createHighShelfCoefficientConverter(); break;
    case IBiquadCoefficientGenerator::LowShelf: converter = createLowShelfCoefficientConverter(); break;
    case IBiquadCoefficientGenerator::Allpass: converter = createAllpassCoefficientConverter(); break;
    default: throw std::out_of_range("BiquadCoefficientGenerator: no such filter type");
    }
    // The converter is moved in, so the generator owns it alone. Rate, frequency, gain and
    // resonance are passed on as given.
    return std::make_unique<BiquadCoefficientGenerator>(std::move(converter), sampleRate, frequencyHz, gainDb,
                                                        resonance);
}

// Each converter method returns a new instance built with no arguments, so two generators never
// share a converter.
std::unique_ptr<IBiquadCoefficientConverter> Factory::createPeakCoefficientConverter() const
{
    return std::make_unique<PeakCoefficientConverter>();
}
std::unique_ptr<IBiquadCoefficientConverter> Factory::createHighpassCoefficientConverter() const
{
    return std::make_unique<HighpassCoefficientConverter>();
}
std::unique_ptr<IBiquadCoefficientConverter> Factory::createLowpassCoefficientConverter() const
{
    return std::make_unique<LowpassCoefficientConverter>();
}
std::unique_ptr<IBiquadCoefficientConverter> Factory::createBandpassCoefficientConverter() const
{
    return std::make_unique<BandpassCoefficientConverter>();
}
std::unique_ptr<IBiquadCoefficientConverter> Factory::createHighShelfCoefficientConverter() const
{
    return std::make_unique<HighShelfCoefficientConverter>();
}
std::unique_ptr<IBiquadCoefficientConverter> Factory::createLowShelfCoefficientConverter() const
{
    return std::make_unique<LowShelfCoefficientConverter>();
}
std::unique_ptr<IBiquadCoefficientConverter> Factory::createAllpassCoefficientConverter() const
{
    return std::make_unique<AllpassCoefficientConverter>();
}

} // namespace quolt::pexa
