#include "tests/support/TemporaryDirectory.h"
#include "tools/veska-data/src/Headphone.h"
#include "tools/veska-data/src/Spectrum.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>

namespace quolt::veskadata
{
namespace
{

using mirova::test::TemporaryDirectory;
using Type = ParametricFilter::Type;

TEST(AutoEq, ParsesPreampAndFilters)
{
    const std::string text =
        "# measured on a coupler\r\n"
        "Preamp: -6.2 dB\r\n"
        "Filter 1: ON PK Fc 105 Hz Gain 6.0 dB Q 0.70\r\n"
        "Filter 2: ON LSC Fc 80 Hz Gain 4.5 dB Q 0.71\n"
        "\n"
        "Filter 3: OFF PK Fc 3000 Hz Gain -3.0 dB Q 2.00\n"
        "Filter 4: ON HSC Fc 10000 Hz Gain -2.5 dB Q 0.7\n"
        "Filter 5: ON PK Fc 4100.5 Hz Gain +1.3 dB Q 4\n";
    const ParametricEq eq = parseAutoEq(text, "phones.txt");
    EXPECT_DOUBLE_EQ(eq.preampDb, -6.2);
    const std::vector<ParametricFilter> expected{
        {Type::Peak, 105.0, 6.0, 0.70},
        {Type::LowShelf, 80.0, 4.5, 0.71},
        {Type::HighShelf, 10000.0, -2.5, 0.7},
        {Type::Peak, 4100.5, 1.3, 4.0},
    };
    EXPECT_EQ(eq.filters, expected);
}

TEST(AutoEq, RejectsWhatItCannotRead)
{
    const struct
    {
        std::string text;
        const char* reason;
    } cases[] = {
        {"Filter 1: ON LP Fc 100 Hz", "line 1: unsupported filter type LP"},
        {"Preamp: -3 dB\nFilter 1: ON PK Fc 100 Hz Q 1.0", "line 2: filter without a gain"},
        {"Filter 1: ON PK Fc 0 Hz Gain 3 dB Q 1", "frequency out of range"},
        {"Filter 1: ON PK Fc 100 Hz Gain 3 dB Q 0", "Q out of range"},
        {"Filter 1: ON PK Fc 100 Hz Gain 45 dB Q 1", "gain beyond"},
        {"hello world", "line 1: not an AutoEq preamp or filter line"},
        {"# only a comment\n", "no AutoEq preamp or filter lines"},
        {"Filter 1: ON PK Fc 100 Hz Gain 3 dB Q 1\nPreamp: -1" + std::string(400, '0') + " dB", "line 2: number out of range"},
    };
    for (const auto& c : cases)
    {
        try
        {
            parseAutoEq(c.text, "eq.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        }
        catch (const HeadphoneException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(AutoEq, MagnitudeFollowsTheFilters)
{
    ParametricEq eq;
    eq.preampDb = -3.0;
    eq.filters = {{Type::Peak, 1000.0, 6.0, 1.0}, {Type::LowShelf, 100.0, 4.0, 0.707}, {Type::HighShelf, 8000.0, -5.0, 0.707}};
    auto db = [&](double f) { return 20.0 * std::log10(parametricEqMagnitude(eq, f, 48000.0)); };
    EXPECT_NEAR(db(1000.0), 3.0, 0.1);   // peak + preamp (shelves near 0 dB here)
    EXPECT_NEAR(db(20.0), 1.0, 0.2);     // full low shelf
    EXPECT_NEAR(db(20000.0), -8.0, 0.3); // full high shelf
}

TEST(HeadphoneArgument, SplitsNameAndFile)
{
    EXPECT_EQ(parseHeadphoneArgument("My Phones=a=b.txt"), std::make_pair(std::string("My Phones"), std::string("a=b.txt")));
    for (const char* bad : {"nofile", "=file.wav", "name=", "Flat (no correction)=x.wav"})
        EXPECT_THROW(parseHeadphoneArgument(bad), HeadphoneException) << bad;
}

TEST(HeadphoneModel, FirWavKeepsItsMagnitudeInBothPhases)
{
    // A 44.1 kHz FIR: a -6 dB broadband gain with a 2 kHz resonance.
    const double rate = 44100.0;
    std::vector<double> fir(2048, 0.0);
    fir[0] = 0.5;
    for (size_t n = 1; n < fir.size(); ++n)
        fir[n] += 0.1 * std::exp(-static_cast<double>(n) / 200.0) * std::sin(2.0 * std::numbers::pi * 2000.0 * n / rate);
    const TemporaryDirectory dir("veska-fir");
    const auto path = dir.file("fir.wav");
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_double(file, fir.data(), static_cast<sf_count_t>(fir.size()));
    sf_close(file);

    const HeadphoneModel model = headphoneModelFromFile("Wav Phones", path, {48000, 96000});
    ASSERT_EQ(model.minimumPhase.size(), 2u);
    const size_t n = 65536;
    const auto reference = forwardFft(fir, n);
    for (size_t r = 0; r < 2; ++r)
    {
        const double outRate = model.rates[r];
        EXPECT_LE(model.minimumPhase[r].size(), static_cast<size_t>(0.103 * outRate));
        EXPECT_LE(model.linearPhase[r].size(), static_cast<size_t>(0.103 * outRate));
        for (const auto* variant : {&model.minimumPhase[r], &model.linearPhase[r]})
        {
            const auto spectrum = forwardFft(std::vector<double>(variant->begin(), variant->end()), n);
            for (double f : {100.0, 1000.0, 2000.0, 5000.0, 15000.0})
            {
                const double want = std::abs(reference[static_cast<size_t>(f * n / rate)]);
                const double got = std::abs(spectrum[static_cast<size_t>(f * n / outRate)]);
                EXPECT_NEAR(20.0 * std::log10(got / want), 0.0, 0.5) << f << " Hz at " << outRate;
            }
        }
        // Minimum phase front-loads the energy more than any filter of the same magnitude;
        // linear phase centres it.
        const auto& minimum = model.minimumPhase[r];
        const auto& linear = model.linearPhase[r];
        const auto peak = [](const std::vector<float>& x) {
            return static_cast<size_t>(std::max_element(x.begin(), x.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }) - x.begin());
        };
        double minimumEnergy = 0.0;
        double linearEnergy = 0.0;
        for (size_t i = 0; i < linear.size(); ++i)
        {
            minimumEnergy += minimum[i] * minimum[i];
            linearEnergy += linear[i] * linear[i];
            ASSERT_GE(minimumEnergy, linearEnergy * 0.999) << i;
        }
        EXPECT_EQ(peak(linear), linear.size() / 2);
    }
}

TEST(HeadphoneModel, UnreadableFilesAreReported)
{
    EXPECT_THROW(headphoneModelFromFile("x", "/nonexistent/phones.wav", {48000}), HeadphoneException);
    const TemporaryDirectory dir("veska-bin");
    const auto path = dir.file("phones.wav");
    std::ofstream(path, std::ios::binary) << std::string("RIFF\0\0\0\0WAVEjunk", 16);
    EXPECT_THROW(headphoneModelFromFile("x", path, {48000}), HeadphoneException);
    EXPECT_THROW(headphoneModelFromFir("x", {1.0, std::nan("")}, 48000.0, {48000}), HeadphoneException);
    // Read from a WAV whose header misstates its sample width: finite, but the design overflowed to NaN.
    EXPECT_THROW(headphoneModelFromFir("x", {1.0, 5.81996e+257, 7.21908e+159}, 44100.0, {48000}), HeadphoneException);
    // A WAV header may claim any rate; at 1 Hz the filter would be resampled to 96 million samples.
    EXPECT_THROW(headphoneModelFromFir("x", std::vector<double>(2000, 0.5), 1.0, {48000}), HeadphoneException);
}

TEST(HeadphoneModel, FlatModelIsAUnitImpulseAtEveryRate)
{
    const HeadphoneModel flat = flatHeadphoneModel({44100, 48000});
    EXPECT_EQ(flat.name, "Flat (no correction)");
    ASSERT_EQ(flat.minimumPhase.size(), 2u);
    for (size_t r = 0; r < 2; ++r)
    {
        EXPECT_EQ(flat.minimumPhase[r], std::vector<float>{1.0f});
        EXPECT_EQ(flat.linearPhase[r], std::vector<float>{1.0f});
    }
}

}  // namespace
}  // namespace quolt::veskadata
