#pragma once

// Second-order IIR filters: coefficient converters per filter type, a generator that keeps one
// filter's parameters, and a transposed-direct-form-II processor. Construction allocates;
// generate() and process() do not and may run on the audio thread.

#include <memory>

#include "talm/AudioBuffer.h"

namespace quolt::pexa {

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct BiquadCoefficientBundle {
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

// Stateless: normalised frequency (cycles per sample), gain in dB and resonance to coefficients.
class IBiquadCoefficientConverter {
public:
    virtual ~IBiquadCoefficientConverter() = default;
    virtual BiquadCoefficientBundle generate(float normalisedFrequency, float gainDb, float resonance) const = 0;
};

// Resonance is Q.
class PeakCoefficientConverter : public IBiquadCoefficientConverter {
public:
    BiquadCoefficientBundle generate(float f, float gainDb, float resonance) const override;
};
class HighpassCoefficientConverter : public IBiquadCoefficientConverter {
public:
    BiquadCoefficientBundle generate(float f, float gainDb, float resonance) const override;
};
class LowpassCoefficientConverter : public IBiquadCoefficientConverter {
public:
    BiquadCoefficientBundle generate(float f, float gainDb, float resonance) const override;
};
class BandpassCoefficientConverter : public IBiquadCoefficientConverter {
public:
    BiquadCoefficientBundle generate(float f, float gainDb, float resonance) const override;
};
// Resonance is the shelf slope S.
class HighShelfCoefficientConverter : public IBiquadCoefficientConverter {
public:
    BiquadCoefficientBundle generate(float f, float gainDb, float resonance) const override;
};
class LowShelfCoefficientConverter : public IBiquadCoefficientConverter {
public:
    BiquadCoefficientBundle generate(float f, float gainDb, float resonance) const override;
};
// Fixed Q of 1/sqrt(2); gain and resonance are ignored.
class AllpassCoefficientConverter : public IBiquadCoefficientConverter {
public:
    BiquadCoefficientBundle generate(float f, float gainDb, float resonance) const override;
};

class IBiquadCoefficientGenerator {
public:
    enum Type { Peak = 1, Highpass = 2, Lowpass = 3, Bandpass = 4, HighShelf = 5, LowShelf = 6, Allpass = 7 };

    virtual ~IBiquadCoefficientGenerator() = default;
    // Setters only store; coefficients are computed by generate().
    virtual void setFrequency(float frequencyHz) = 0;
    virtual void setGain(float gainDb) = 0;
    virtual void setResonance(float resonance) = 0;
    virtual BiquadCoefficientBundle generate() const = 0;
};

class BiquadCoefficientGenerator : public IBiquadCoefficientGenerator {
public:
    // Throws std::out_of_range for a type outside 1 ... 7.
    BiquadCoefficientGenerator(std::unique_ptr<IBiquadCoefficientConverter> converter, int sampleRate,
                               float frequencyHz, float gainDb, float resonance);
    BiquadCoefficientGenerator(Type type, int sampleRate, float frequencyHz, float gainDb, float resonance);

    void setFrequency(float frequencyHz) override { frequency_ = frequencyHz; }
    void setGain(float gainDb) override { gain_ = gainDb; }
    void setResonance(float resonance) override { resonance_ = resonance; }

    // Frequency / rate clamped to [0, 0.458]; resonance raised to at least 0.0001.
    BiquadCoefficientBundle generate() const override;

    static std::unique_ptr<IBiquadCoefficientConverter> createConverter(Type type);

private:
    std::unique_ptr<IBiquadCoefficientConverter> converter_;
    int sampleRate_;
    float frequency_;
    float gain_;
    float resonance_;
};

class IBiquadProcessor {
public:
    virtual ~IBiquadProcessor() = default;
    // In place; real-time safe.
    virtual void process(talm::ChannelView<float>& channel) = 0;
    // Keeps the filter state, so parameter changes do not click.
    virtual void setCoefficient(const BiquadCoefficientBundle& coefficients) = 0;
};

class BiquadProcessor : public IBiquadProcessor {
public:
    explicit BiquadProcessor(const BiquadCoefficientBundle& coefficients) { setCoefficient(coefficients); }

    void process(talm::ChannelView<float>& channel) override { process(channel.data(), channel.size()); }
    void process(float* samples, std::size_t count);
    void setCoefficient(const BiquadCoefficientBundle& coefficients) override
    {
        c_ = coefficients;
        identity_ = c_.b0 == 1.0f && c_.b1 == c_.a1 && c_.b2 == c_.a2;
    }

private:
    BiquadCoefficientBundle c_;
    // Numerator equal to denominator (a shelf at 0 dB): with a zero state every output sample is
    // its input and the state stays zero, so such blocks are left as they are.
    bool identity_ = false;
    float z1_ = 0.0f;
    float z2_ = 0.0f;
};

} // namespace quolt::pexa
