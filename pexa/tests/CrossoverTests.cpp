/*
 * Checks the crossover filters through their impulse responses, evaluated at chosen frequencies
 * with spectrumAt. Butterworth filters are compared with the analytic bilinear Butterworth
 * magnitude. Linkwitz-Riley pairs are checked for their crossover level and for their complex sum
 * being allpass. The allpass filter is checked for unit gain and half-turn phase. The Factory must
 * reject bad orders and types with invalid_argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <stdexcept>
#include <vector>

#include "FilterTestSupport.h"
#include "pexa/Factory.h"

using namespace quolt::pexa;
using crossover::ICrossoverFilter;
using pexa_test::spectrumAt;

namespace {
constexpr int kRate = 48000;

// Filters a unit impulse of the given length in place and returns it as the impulse response.
std::vector<float> impulseResponse(ICrossoverFilter& filter, std::size_t length = 8192)
{
    std::vector<float> x = pexa_test::impulse(length);
    talm::ChannelView<float> view(x.data(), x.size());
    filter.process(view);
    return x;
}

// Bilinear-transformed Butterworth magnitude, with the same frequency warping as the sections.
double butterworthDb(double f, double fc, int order, bool lowpass)
{
    // tan(pi f) applies the same prewarping as the bilinear sections. The squared magnitude is
    // 1/(1 + r^(2n)), so at f = fc every order gives -3.0103 dB.
    const double ratio = std::tan(pexa_test::kPi * f) / std::tan(pexa_test::kPi * fc);
    // For a highpass the ratio is inverted, which mirrors the response about fc.
    const double r = lowpass ? ratio : 1.0 / ratio;
    return -10.0 * std::log10(1.0 + std::pow(r, 2.0 * order));
}
} // namespace

TEST(ButterworthFilter, MatchesTheButterworthMagnitude)
{
    Factory factory;
    for (int order : {2, 4, 6}) {
        for (auto type : {ICrossoverFilter::Lowpass, ICrossoverFilter::Highpass}) {
            auto filter = factory.createButterworthCrossoverFilter(type, kRate, 1200.0f, order);
            const auto h = impulseResponse(*filter);
            for (double hz : {300.0, 1200.0, 2400.0, 6000.0}) {
                const double f = hz / kRate;
                const double expected = butterworthDb(f, 1200.0 / kRate, order, type == ICrossoverFilter::Lowpass);
                if (expected < -60.0) // below single-precision resolution of the sections
                    continue;
                EXPECT_NEAR(20.0 * std::log10(std::abs(spectrumAt(h, f))), expected, 0.02)
                    << "order " << order << " type " << type << " at " << hz;
            }
        }
    }
}

TEST(ButterworthFilter, SetFrequencyRetunesEverySection)
{
    crossover::ButterworthFilter moved(ICrossoverFilter::Lowpass, kRate, 500.0f, 4);
    moved.setFrequency(3000.0f);
    crossover::ButterworthFilter fresh(ICrossoverFilter::Lowpass, kRate, 3000.0f, 4);
    // Retuning must give exactly the impulse response of a filter built at 3000 Hz. Any section
    // left at 500 Hz would change the samples.
    EXPECT_EQ(impulseResponse(moved, 256), impulseResponse(fresh, 256));
}

TEST(LinkwitzRileyFilter, BandsSumToAnAllpassAndMeetAtMinusSix)
{
    for (unsigned order : {2u, 4u, 8u}) {
        // A lowpass and a highpass at the same frequency and order form one crossover pair.
        crossover::LinkwitzRileyFilter low(ICrossoverFilter::Lowpass, kRate, 2000.0f, order);
        crossover::LinkwitzRileyFilter high(ICrossoverFilter::Highpass, kRate, 2000.0f, order);
        const auto hl = impulseResponse(low);
        const auto hh = impulseResponse(high);
        const double fc = 2000.0 / kRate;
        if (order == 2) {
            // A single second-order Butterworth pair meets at -3 dB.
            EXPECT_NEAR(20.0 * std::log10(std::abs(spectrumAt(hl, fc))), -3.0103, 0.01);
            continue;
        }
        EXPECT_NEAR(20.0 * std::log10(std::abs(spectrumAt(hl, fc))), -6.0206, 0.01) << order;
        EXPECT_NEAR(20.0 * std::log10(std::abs(spectrumAt(hh, fc))), -6.0206, 0.01) << order;
        for (double hz : {100.0, 1000.0, 2000.0, 4000.0, 15000.0}) {
            const double f = hz / kRate;
            // The complex sum must have unit magnitude: the two bands may shift phase, but
            // together they pass every frequency at 0 dB.
            const std::complex<double> sum = spectrumAt(hl, f) + spectrumAt(hh, f);
            EXPECT_NEAR(std::abs(sum), 1.0, 2e-3) << order << " at " << hz;
        }
    }
}

TEST(AllpassFilter, PassesEveryFrequencyAtUnitGain)
{
    crossover::AllpassFilter filter(kRate, 1000.0f);
    filter.setFrequency(4000.0f);
    const auto h = impulseResponse(filter);
    for (double hz : {50.0, 1000.0, 4000.0, 12000.0, 20000.0})
        EXPECT_NEAR(std::abs(spectrumAt(h, hz / kRate)), 1.0, 1e-3) << hz;
    // A phase of plus or minus pi at 4000 Hz confirms that setFrequency moved the centre from 1000
    // Hz.
    EXPECT_NEAR(std::abs(std::arg(spectrumAt(h, 4000.0 / kRate))), pexa_test::kPi, 1e-3);
}

TEST(CrossoverFilters, RejectInvalidOrdersAndTypes)
{
    Factory factory;
    struct Case { const char* name; std::function<void()> make; };
    // Butterworth must reject orders 0 and 3 and type value 3. Linkwitz-Riley must reject orders
    // 0, 1 and 6.
    const Case cases[] = {
        {"butterworth 0", [&] { factory.createButterworthCrossoverFilter(ICrossoverFilter::Lowpass, kRate, 1000, 0); }},
        {"butterworth 3", [&] { factory.createButterworthCrossoverFilter(ICrossoverFilter::Lowpass, kRate, 1000, 3); }},
        {"butterworth type", [&] { factory.createButterworthCrossoverFilter(static_cast<ICrossoverFilter::Type>(3), kRate, 1000, 2); }},
        {"linkwitz 0", [&] { factory.createLinkwitzRileyCrossoverFilter(ICrossoverFilter::Lowpass, kRate, 1000, 0); }},
        {"linkwitz 6", [&] { factory.createLinkwitzRileyCrossoverFilter(ICrossoverFilter::Lowpass, kRate, 1000, 6); }},
        {"linkwitz 1", [&] { factory.createLinkwitzRileyCrossoverFilter(ICrossoverFilter::Lowpass, kRate, 1000, 1); }},
    };
    for (const auto& c : cases)
        EXPECT_THROW(c.make(), std::invalid_argument) << c.name;
}
