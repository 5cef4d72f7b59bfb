/*
 * Builds crossover filters as cascades of biquad sections, each with its own coefficient
 * generator. ButterworthFilter keeps generators and processors in two parallel vectors, one pair
 * per section, and passes the channel through the processors in order. LinkwitzRileyFilter chains
 * Butterworth filters, and AllpassFilter holds one pair. setFrequency only regenerates
 * coefficients and leaves every processor's state as it is, so a frequency sweep during playback
 * does not reset the filters.
 */
#include "pexa/filter/Crossover.h"

#include <cmath>
#include <stdexcept>

namespace quolt::pexa::crossover {

ButterworthFilter::ButterworthFilter(Type type, int sampleRate, float frequencyHz, unsigned order)
{
    // Each section is second order, so an odd order cannot be built from them, and order 0 would
    // leave no section.
    if (order == 0 || order % 2 != 0)
        throw std::invalid_argument("ButterworthFilter: filter order must be even and greater than 0");
    if (type != Highpass && type != Lowpass)
        throw std::invalid_argument("ButterworthFilter: unsupported filter type");
    const auto biquadType =
        type == Highpass ? IBiquadCoefficientGenerator::Highpass : IBiquadCoefficientGenerator::Lowpass;
    const float pi = 3.1415927f;
    for (unsigned k = 0; k < order / 2; ++k) {
        // Worked values: order 2 gives one section with q = 1 / (2 sin(pi/4)) = 0.7071, and order
        // 4 gives q = 1.3066 for k = 0 and 0.5412 for k = 1.
        const float q = 1.0f / (2.0f * std::sin((static_cast<float>(k) + 0.5f) * pi / static_cast<float>(order)));
        auto generator = std::make_unique<BiquadCoefficientGenerator>(biquadType, sampleRate, frequencyHz, 0.0f, q);
        // Both vectors grow together, so index i pairs a generator with its processor in
        // setFrequency.
        processors_.push_back(std::make_unique<BiquadProcessor>(generator->generate()));
        generators_.push_back(std::move(generator));
    }
}

void ButterworthFilter::process(talm::ChannelView<float>& channel)
{
    for (auto& processor : processors_)
        processor->process(channel);
}

void ButterworthFilter::setFrequency(float frequencyHz)
{
    for (std::size_t i = 0; i < generators_.size(); ++i) {
        generators_[i]->setFrequency(frequencyHz);
        processors_[i]->setCoefficient(generators_[i]->generate());
    }
}

LinkwitzRileyFilter::LinkwitzRileyFilter(Type type, int sampleRate, float frequencyHz, unsigned order)
{
    // A power of two has one bit set: 8 & 7 = 0 passes, while 6 & 5 = 4 is rejected.
    if (order == 0 || (order & (order - 1)) != 0)
        throw std::invalid_argument("LinkwitzRileyFilter: filter order must be power of 2");
    // Order 2 needs its own case because order / 2 would be 1, which ButterworthFilter rejects as
    // odd; order 4 becomes two order-2 Butterworth filters.
    if (order == 2) {
        filters_.push_back(std::make_unique<ButterworthFilter>(type, sampleRate, frequencyHz, 2));
    } else {
        for (int i = 0; i < 2; ++i)
            filters_.push_back(std::make_unique<ButterworthFilter>(type, sampleRate, frequencyHz, order / 2));
    }
}

void LinkwitzRileyFilter::process(talm::ChannelView<float>& channel)
{
    for (auto& filter : filters_)
        filter->process(channel);
}

void LinkwitzRileyFilter::setFrequency(float frequencyHz)
{
    for (auto& filter : filters_)
        filter->setFrequency(frequencyHz);
}

AllpassFilter::AllpassFilter(int sampleRate, float frequencyHz)
    : generator_(std::make_unique<BiquadCoefficientGenerator>(IBiquadCoefficientGenerator::Allpass, sampleRate,
                                                              frequencyHz, 0.0f, 0.0f)),
      processor_(std::make_unique<BiquadProcessor>(generator_->generate())), frequency_(frequencyHz)
{}

void AllpassFilter::process(talm::ChannelView<float>& channel) { processor_->process(channel); }

void AllpassFilter::setFrequency(float frequencyHz)
{
    frequency_ = frequencyHz;
    generator_->setFrequency(frequencyHz);
    processor_->setCoefficient(generator_->generate());
}

} // namespace quolt::pexa::crossover
