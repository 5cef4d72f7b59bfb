#pragma once

// Crossover filters built from cascaded biquads. Construction allocates; process() and
// setFrequency() do not and may run on the audio thread.

#include <memory>
#include <vector>

#include "pexa/filter/Biquad.h"

namespace quolt::pexa::crossover {

class ICrossoverFilter {
public:
    enum Type { Highpass = 1, Lowpass = 2 };

    virtual ~ICrossoverFilter() = default;
    virtual void process(talm::ChannelView<float>& channel) = 0;
    virtual void setFrequency(float frequencyHz) = 0;
};

// Even order N as N/2 second-order sections with Q = 1 / (2 sin((k + 0.5) pi / N)).
class ButterworthFilter : public ICrossoverFilter {
public:
    // Throws std::invalid_argument for an odd or zero order or a type other than 1 or 2.
    ButterworthFilter(Type type, int sampleRate, float frequencyHz, unsigned order);

    void process(talm::ChannelView<float>& channel) override;
    void setFrequency(float frequencyHz) override;

private:
    std::vector<std::unique_ptr<IBiquadCoefficientGenerator>> generators_;
    std::vector<std::unique_ptr<IBiquadProcessor>> processors_;
};

// Order N (a power of two): order 2 is one Butterworth section, otherwise two Butterworth
// filters of order N/2 in cascade.
class LinkwitzRileyFilter : public ICrossoverFilter {
public:
    // Throws std::invalid_argument when the order is 0 or not a power of two.
    LinkwitzRileyFilter(Type type, int sampleRate, float frequencyHz, unsigned order);

    void process(talm::ChannelView<float>& channel) override;
    void setFrequency(float frequencyHz) override;

private:
    std::vector<std::unique_ptr<ICrossoverFilter>> filters_;
};

// One allpass section at the crossover frequency.
class AllpassFilter : public ICrossoverFilter {
public:
    AllpassFilter(int sampleRate, float frequencyHz);

    void process(talm::ChannelView<float>& channel) override;
    void setFrequency(float frequencyHz) override;

private:
    std::unique_ptr<IBiquadCoefficientGenerator> generator_;
    std::unique_ptr<IBiquadProcessor> processor_;
    float frequency_;
};

} // namespace quolt::pexa::crossover
