/*
 * Tests the biquad coefficient converters, the Hz-based coefficient generator, the processor and
 * the C handle interface. Converters take a normalised frequency in cycles per sample (0.5 is
 * Nyquist), a gain in dB and a resonance. The generator turns Hz and a sample rate into that form
 * and clamps out-of-range input. Most checks evaluate the response of the produced coefficients at
 * chosen frequencies through magnitudeDb and response. The processor checks compare sample by
 * sample with hand-written difference equations, including across coefficient changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "FilterTestSupport.h"
#include "pexa/Factory.h"
#include "pexa/filter/Biquad.h"
#include "pexa/px_biquad.h"

using namespace quolt::pexa;
using pexa_test::magnitudeDb;
using pexa_test::response;

namespace {
// Builds a fresh generator per call, so each clamping comparison differs only in the one argument
// under test. The rate defaults to 48 kHz.
BiquadCoefficientBundle generate(IBiquadCoefficientGenerator::Type type, float frequency, float gainDb, float resonance,
                                 int sampleRate = 48000)
{
    return BiquadCoefficientGenerator(type, sampleRate, frequency, gainDb, resonance).generate();
}

// Normalised probe frequencies from DC up to just below Nyquist at 0.5.
const double kProbe[] = {0.0, 0.001, 0.01, 0.05, 0.1, 0.2, 0.3, 0.4, 0.45, 0.4999};
} // namespace

TEST(BiquadConverters, PeakAtZeroGainIsFlat)
{
    // With zero gain the numerator and denominator match term by term, so H(z) = 1. b1 and a1 are
    // compared exactly.
    const auto c = PeakCoefficientConverter().generate(0.02f, 0.0f, 2.0f);
    EXPECT_NEAR(c.b0, 1.0f, 1e-6f);
    EXPECT_EQ(c.b1, c.a1);
    EXPECT_NEAR(c.b2, c.a2, 1e-6f);
}

TEST(BiquadConverters, PeakBoostAndCutAreMirrorImages)
{
    for (float q : {0.3f, 0.7071f, 4.0f}) {
        // Equal boost and cut at the same Q must sum to 0 dB at every probe, so the cut is the
        // exact inverse of the boost, not just the same depth at the centre.
        const auto boost = PeakCoefficientConverter().generate(0.05f, 6.0f, q);
        const auto cut = PeakCoefficientConverter().generate(0.05f, -6.0f, q);
        EXPECT_NEAR(magnitudeDb(boost, 0.05), 6.0, 1e-3) << q;
        EXPECT_NEAR(magnitudeDb(cut, 0.05), -6.0, 1e-3) << q;
        for (double f : kProbe)
            EXPECT_NEAR(magnitudeDb(boost, f) + magnitudeDb(cut, f), 0.0, 1e-3) << q << " " << f;
    }
}

TEST(BiquadConverters, ResonantFiltersHaveTheirTextbookShape)
{
    const float q = 0.70710678f;
    // At Q = 1/sqrt(2) both filters are Butterworth, so the cutoff lies at the half-power point of
    // -3.0103 dB.
    const auto lp = LowpassCoefficientConverter().generate(0.1f, 12.0f, q); // gain ignored
    const auto hp = HighpassCoefficientConverter().generate(0.1f, 12.0f, q);
    const auto bp = BandpassCoefficientConverter().generate(0.1f, 12.0f, 2.0f);
    EXPECT_NEAR(magnitudeDb(lp, 0.0), 0.0, 1e-4);
    EXPECT_NEAR(magnitudeDb(lp, 0.1), -3.0103, 1e-3);
    EXPECT_LT(magnitudeDb(lp, 0.45), -30.0);
    EXPECT_NEAR(magnitudeDb(hp, 0.5), 0.0, 1e-4);
    EXPECT_NEAR(magnitudeDb(hp, 0.1), -3.0103, 1e-3);
    EXPECT_LT(magnitudeDb(hp, 0.001), -60.0);
    EXPECT_NEAR(magnitudeDb(bp, 0.1), 0.0, 1e-4);
    // b1 = 0 and b2 = -b0 make the numerator b0(1 - z^-2), with zeros at z = 1 and z = -1, which
    // gives zero gain at DC and Nyquist.
    EXPECT_EQ(bp.b1, 0.0f);
    EXPECT_EQ(bp.b2, -bp.b0);
}

TEST(BiquadConverters, ShelvesAreFlatAtZeroGainAndReachTheirGain)
{
    // Each case lists the expected gain at DC and near Nyquist: a high shelf moves only the top,
    // and a low shelf only the bottom.
    struct Case { bool high; float gainDb; double dcDb; double nyquistDb; };
    const Case cases[] = {
        {true, 0.0f, 0.0, 0.0}, {false, 0.0f, 0.0, 0.0},
        {true, 6.0f, 0.0, 6.0}, {false, 6.0f, 6.0, 0.0},
        {true, -9.0f, 0.0, -9.0}, {false, -9.0f, -9.0, 0.0},
    };
    for (const auto& c : cases) {
        const auto k = c.high ? HighShelfCoefficientConverter().generate(0.05f, c.gainDb, 1.0f)
                              : LowShelfCoefficientConverter().generate(0.05f, c.gainDb, 1.0f);
        EXPECT_NEAR(magnitudeDb(k, 0.0), c.dcDb, 2e-3) << c.high << " " << c.gainDb;
        EXPECT_NEAR(magnitudeDb(k, 0.4999), c.nyquistDb, 2e-2) << c.high << " " << c.gainDb;
        EXPECT_NEAR(magnitudeDb(k, 0.05), c.gainDb / 2.0, 2e-2) << c.high << " " << c.gainDb; // midpoint at f
        if (c.gainDb == 0.0f) {
            for (double f : kProbe)
                EXPECT_NEAR(magnitudeDb(k, f), 0.0, 1e-4) << f;
        }
    }
    // A vanishing slope must still give finite coefficients.
    const auto steep = HighShelfCoefficientConverter().generate(0.05f, 6.0f, 1e-9f);
    EXPECT_TRUE(std::isfinite(steep.b0) && std::isfinite(steep.a1) && std::isfinite(steep.a2));
}

TEST(BiquadConverters, AllpassHasUnitMagnitudeAndHalfTurnAtItsFrequency)
{
    for (float f : {0.01f, 0.1f, 0.3f}) {
        const auto c = AllpassCoefficientConverter().generate(f, 10.0f, 5.0f);
        // Numerator and denominator are mirror images (b2 = a0 = 1, a1 = b1, a2 = b0), which is
        // what makes the magnitude 1 at every frequency.
        EXPECT_EQ(c.b2, 1.0f);
        EXPECT_EQ(c.a1, c.b1);
        EXPECT_EQ(c.a2, c.b0);
        for (double probe : kProbe)
            EXPECT_NEAR(std::abs(response(c, probe)), 1.0, 1e-4) << f << " " << probe;
        // A second-order allpass shifts phase by half a turn at its centre frequency, so the
        // argument is plus or minus pi.
        EXPECT_NEAR(std::abs(std::arg(response(c, f))), pexa_test::kPi, 1e-3) << f;
    }
    const auto dc = AllpassCoefficientConverter().generate(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(dc.b0, 1.0f);
    EXPECT_EQ(dc.a1, 0.0f);
}

TEST(BiquadCoefficientGenerator, ClampsFrequencyAndResonance)
{
    using T = IBiquadCoefficientGenerator;
    // For each type, any frequency above 0.458 of the rate (21984 Hz at 48 kHz) yields the same
    // coefficients as the limit itself, and a negative frequency yields the same as 0.
    for (auto type : {T::Peak, T::Lowpass, T::HighShelf, T::Allpass}) {
        const auto above = generate(type, 30000.0f, 6.0f, 0.7f);
        const auto atLimit = generate(type, 0.458f * 48000.0f, 6.0f, 0.7f);
        EXPECT_EQ(above.b0, atLimit.b0) << type;
        EXPECT_EQ(above.a1, atLimit.a1) << type;
        const auto negative = generate(type, -100.0f, 6.0f, 0.7f);
        const auto zero = generate(type, 0.0f, 6.0f, 0.7f);
        EXPECT_EQ(negative.b0, zero.b0) << type;
    }
    // A negative resonance must give the same a2 as 0.0001, so both end up at the same floored
    // value.
    const auto lowQ = generate(T::Lowpass, 1000.0f, 0.0f, -5.0f);
    const auto floorQ = generate(T::Lowpass, 1000.0f, 0.0f, 0.0001f);
    EXPECT_EQ(lowQ.a2, floorQ.a2);
}

TEST(BiquadCoefficientGenerator, SettersTakeEffectOnGenerate)
{
    BiquadCoefficientGenerator generator(IBiquadCoefficientGenerator::Peak, 48000, 1000.0f, 0.0f, 1.0f);
    // The setters take effect on the next generate. 2400 Hz at 48 kHz is the normalised 0.05
    // passed to the reference converter.
    generator.setFrequency(2400.0f);
    generator.setGain(-12.0f);
    generator.setResonance(3.0f);
    const auto c = generator.generate();
    const auto expected = PeakCoefficientConverter().generate(0.05f, -12.0f, 3.0f);
    EXPECT_EQ(c.b0, expected.b0);
    EXPECT_EQ(c.a2, expected.a2);
    EXPECT_NEAR(magnitudeDb(c, 0.05), -12.0, 1e-3);
}

TEST(BiquadCoefficientGenerator, RejectsUnknownTypes)
{
    // The C++ generator accepts types 1 to 7 and throws out_of_range for 0 and 8. The C create
    // reports out-of-range types (7 and -1 in its own numbering) as a null handle instead.
    for (int type : {0, 8}) {
        EXPECT_THROW(BiquadCoefficientGenerator(static_cast<IBiquadCoefficientGenerator::Type>(type), 48000, 1000, 0, 1),
                     std::out_of_range)
            << type;
    }
    EXPECT_EQ(px_biquad_coefficient_generator_create(static_cast<BiquadType>(7), 48000, 1000, 0, 1), nullptr);
    EXPECT_EQ(px_biquad_coefficient_generator_create(static_cast<BiquadType>(-1), 48000, 1000, 0, 1), nullptr);
}

TEST(BiquadCoefficientGenerator, CInterfaceTypesMapOntoTheConverters)
{
    Factory factory;
    // C enum values 0 to 6 correspond to C++ types 1 to 7, hence the cType + 1 when building
    // through the Factory.
    for (int cType = 0; cType <= 6; ++cType) {
        auto* handle = px_biquad_coefficient_generator_create(static_cast<BiquadType>(cType), 44100, 3000.0f, 4.0f, 0.9f);
        ASSERT_NE(handle, nullptr);
        const auto viaC = px_biquad_coefficient_generator_generate(handle);
        const auto viaFactory = factory
                                    .createBiquadCoefficientGenerator(
                                        static_cast<IBiquadCoefficientGenerator::Type>(cType + 1), 44100, 3000.0f, 4.0f, 0.9f)
                                    ->generate();
        EXPECT_EQ(viaC.b0, viaFactory.b0) << cType;
        EXPECT_EQ(viaC.b1, viaFactory.b1) << cType;
        EXPECT_EQ(viaC.a2, viaFactory.a2) << cType;
        // Calls a setter on a live handle before destroying it. The null destroys after the loop
        // must do nothing.
        px_biquad_coefficient_generator_set_gain(handle, -4.0f);
        px_biquad_coefficient_generator_destroy(handle);
    }
    px_biquad_coefficient_generator_destroy(nullptr);
    px_biquad_processor_destroy(nullptr);
}

TEST(BiquadProcessor, ImpulseResponseFollowsTheDifferenceEquation)
{
    const auto c = LowpassCoefficientConverter().generate(0.05f, 0.0f, 2.0f);
    std::vector<float> x = pexa_test::impulse(64);
    // A second, negative impulse at sample 5 overlaps the first response, so the check covers
    // superposition and not just a single impulse.
    x[5] = -0.5f;
    const std::vector<float> input = x;
    BiquadProcessor processor(c);
    processor.process(x.data(), x.size());

    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t n = 0; n < input.size(); ++n) {
        const double y = c.b0 * input[n] + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        EXPECT_NEAR(x[n], y, 1e-5) << n;
        x2 = x1; x1 = input[n]; y2 = y1; y1 = y;
    }
    // The sum of a long impulse response approximates H at z = 1, the DC gain, which is 1 for this
    // lowpass.
    double dcGain = 0;
    BiquadProcessor again(c);
    std::vector<float> longImpulse = pexa_test::impulse(4096);
    again.process(longImpulse.data(), longImpulse.size());
    for (float v : longImpulse)
        dcGain += v;
    EXPECT_NEAR(dcGain, 1.0, 1e-4);
}

// A shelf at 0 dB passes its input unchanged; one set to 0 dB right after boosting first lets the
// state left by the boost ring out through the difference equation.
TEST(BiquadProcessor, FlatShelfPassesTheInputAndLetsAPreviousStateRingOut)
{
    const auto boost = LowShelfCoefficientConverter().generate(0.01f, 6.0f, 1.0f);
    const auto flat = LowShelfCoefficientConverter().generate(0.01f, 0.0f, 1.0f);
    const std::vector<float> signal = pexa_test::sine(256, 0.07f);
    BiquadProcessor shelf(boost);
    std::vector<float> x = signal;
    shelf.process(x.data(), 64);
    shelf.setCoefficient(flat);
    shelf.process(x.data() + 64, 64);
    // The flat filter computed sample by sample from the boosted state.
    double z1 = 0, z2 = 0;
    // Transposed direct-form II step: z1 and z2 carry over between samples. Running the boost
    // coefficients first therefore leaves the same state the processor has at the switch.
    auto step = [&](const BiquadCoefficientBundle& c, double in) {
        const double out = c.b0 * in + z1;
        z1 = c.b1 * in + z2 - c.a1 * out;
        z2 = c.b2 * in - c.a2 * out;
        return out;
    };
    for (std::size_t n = 0; n < 64; ++n)
        step(boost, signal[n]);
    for (std::size_t n = 64; n < 128; ++n)
        EXPECT_NEAR(x[n], step(flat, signal[n]), 1e-5) << n;
    // A processor starting from zero state with flat coefficients must reproduce the signal bit
    // for bit, as EXPECT_EQ requires.
    BiquadProcessor fresh(flat);
    std::vector<float> y = signal;
    fresh.process(y.data(), y.size());
    EXPECT_EQ(y, signal);
}

TEST(BiquadProcessor, CoefficientChangesKeepTheState)
{
    const auto a = LowpassCoefficientConverter().generate(0.02f, 0.0f, 0.7f);
    const auto b = LowpassCoefficientConverter().generate(0.03f, 0.0f, 0.7f);
    const std::vector<float> signal = pexa_test::sine(200, 0.05f);

    // Reference: one run with the switch after sample 100.
    std::vector<float> reference = signal;
    {
        float z1 = 0, z2 = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            // The coefficients change at sample 100 while z1 and z2 continue from their current
            // values.
            const auto& c = i < 100 ? a : b;
            const float xin = reference[i];
            const float y = c.b0 * xin + z1;
            z1 = c.b1 * xin + z2 - c.a1 * y;
            z2 = c.b2 * xin - c.a2 * y;
            reference[i] = y;
        }
    }

    // The C coefficient struct is filled positionally in the order b0, b1, b2, a1, a2.
    auto* processor = px_biquad_processor_create({a.b0, a.b1, a.b2, a.a1, a.a2});
    std::vector<float> out = signal;
    px_biquad_processor_process(processor, out.data(), 100);
    px_biquad_processor_set_coefficients(processor, {b.b0, b.b1, b.b2, b.a1, b.a2});
    px_biquad_processor_process(processor, out.data() + 100, 100);
    px_biquad_processor_destroy(processor);
    // Exact comparison: the C path must match the single-precision reference bit for bit on both
    // sides of the switch.
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], reference[i]) << i;
    EXPECT_GT(std::fabs(out[100]), 0.1f); // no reset to silence at the switch
}
