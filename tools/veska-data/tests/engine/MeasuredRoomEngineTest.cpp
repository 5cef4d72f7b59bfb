// A data set built from a measured room, rendered by the engine: an impulse on a loudspeaker's
// channel gives, after the direct sound, the measured response of that loudspeaker seen from the
// head's yaw; and `info` finds the measurement's direct-to-reverberant ratio in the files.

#include "engine/Engine.h"
#include "engine/setups/SpeakerSetupTexts.h"
#include "engine/setups/SpeakerSetups.h"
#include "tests/support/TemporaryDirectory.h"
#include "tools/veska-data/src/DataSet.h"
#include "tools/veska-data/src/Info.h"
#include "tools/veska-data/src/MeasuredRoom.h"
#include "tools/veska-data/src/Sofa.h"
#include "tools/veska-data/tests/SofaRoomWriter.h"
#include "vellserial/path/Path.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

using namespace test;
namespace engine = mirova::engine;

constexpr int rate = 48000;
constexpr unsigned long block = 256;

// SOFA emitters at -30 (this system's +30, the right loudspeaker) and +30 (the left), a view
// every 15 degrees, each with its own diffuse tail; every other loudspeaker on the first.
SofaRoom twoLoudspeakers()
{
    SofaRoom room;
    room.emitters = {{-30, 0}, {30, 0}};
    room.views = yawGrid(15);
    room.length = 7200;  // 150 ms
    room.tailLevel = 0.05;
    return room;
}

size_t viewOf(const SofaRoom& room, double sofaYaw)
{
    return static_cast<size_t>(std::find(room.views.begin(), room.views.end(), sofaYaw) - room.views.begin());
}

class MeasuredRoomInEngine : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        temporary = std::make_unique<mirova::test::TemporaryDirectory>("veska-data-measured-engine");
        const std::string sofa = temporary->file("room.sofa");
        writeSofaRoom(sofa, twoLoudspeakers());
        BuildOptions options;
        options.outDir = temporary->file("data");
        options.sofaPath = defaultSofaPath;
        options.rates = {rate};
        options.hrirResolution = 15;
        options.threads = 2;
        options.brirFiles = {sofa};
        for (auto& m : mapEveryLoudspeakerTo(1))
            if (m.first != "30/0" && m.first != "-30/0")
                options.brirMap.push_back(m);
        buildDataSet(options);
    }
    static void TearDownTestSuite() { temporary.reset(); }
    static std::unique_ptr<mirova::test::TemporaryDirectory> temporary;
};

std::unique_ptr<mirova::test::TemporaryDirectory> MeasuredRoomInEngine::temporary;

// Both ears' output for an impulse on `input` at sample `at`, `length` samples in all.
std::array<std::vector<float>, 2> render(engine::IEngine& e, size_t channels, size_t input, size_t at, size_t length)
{
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(block));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    std::array<std::vector<float>, 2> out;
    for (size_t start = 0; start < length; start += block)
    {
        for (auto& b : buffers)
            std::fill(b.begin(), b.end(), 0.0f);
        if (at >= start && at < start + block)
            buffers[input][at - start] = 1.0f;
        e.process(pointers.data(), block, false);
        for (int ear = 0; ear < 2; ++ear)
            out[ear].insert(out[ear].end(), buffers[ear].begin(), buffers[ear].end());
    }
    return out;
}

// The delay, common to both ears, at which the output best matches one scale of the measured
// samples [from, to), the scale, and the energy left unexplained against the output's.
struct Fit
{
    size_t lag = 0;
    double scale = 0.0;
    double residual = 1.0;
};

Fit fit(const std::array<std::vector<float>, 2>& out, const std::array<std::vector<double>, 2>& measured, size_t from,
        size_t to, size_t firstLag, size_t lags)
{
    Fit best;
    for (size_t lag = firstLag; lag < firstLag + lags; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int ear = 0; ear < 2; ++ear)
            for (size_t j = from; j < to; ++j)
            {
                const double x = measured[ear][j];
                const double y = out[ear][lag + j];
                xy += x * y, xx += x * x, yy += y * y;
            }
        const double residual = yy > 0.0 ? 1.0 - xy * xy / (xx * yy) : 1.0;
        if (residual < best.residual)
            best = {lag, xy / xx, residual};
    }
    return best;
}

TEST_F(MeasuredRoomInEngine, AfterTheDirectSoundTheRightLoudspeakerGivesTheViewOfTheHeadsYaw)
{
    const SofaRoom room = twoLoudspeakers();
    const mirova::core::Path path(temporary->file("data"));
    const auto setup = engine::parseSpeakerSetups(std::string(mirova::resources::speaker_setups_yml)).front();
    const auto right = std::find_if(setup.speakers.begin(), setup.speakers.end(),
                                    [](const engine::Speaker& s) { return s.azimuth == 30 && s.elevation == 0; });
    ASSERT_NE(right, setup.speakers.end());
    const size_t channel = static_cast<size_t>(right - setup.speakers.begin());
    // Compared from 10 ms after the direct sound (past the HRIR) to the measurement's end fade.
    const size_t from = 100 + rate / 100;
    const size_t to = room.length - rate / 50;
    const size_t at = 4800;  // past the engine's start
    double scale[2]{};
    struct Case
    {
        float yaw;
        double sofaView;  // the right loudspeaker's emitter is seen from this view
    };
    for (const Case c : {Case{0.0f, 0.0}, Case{30.0f, -30.0}})
    {
        auto e = engine::createEngine(rate, block, path, setup.speakers, "Flat (no correction)");
        ASSERT_TRUE(e);
        ASSERT_TRUE(e->waitForPreparedIrs(std::chrono::seconds(120)));  // a rotation waits for IRs being prepared
        e->setHeadRotation(c.yaw, 0.0f, 0.0f);
        const auto out = render(*e, setup.speakers.size(), channel, at, at + 4096 + room.length);
        for (double view : {c.sofaView - 15.0, c.sofaView, c.sofaView + 15.0})
        {
            const size_t m = viewOf(room, view);
            const std::array<std::vector<double>, 2> measured{sofaRoomResponse(room, m, 0, true),
                                                              sofaRoomResponse(room, m, 0, false)};
            const Fit f = fit(out, measured, from, to, at, 2048);
            if (view == c.sofaView)
            {
                // -30 dB: the wrong views leave all their energy (residual near 1).
                EXPECT_LT(f.residual, 1e-3) << "yaw " << c.yaw << ": view " << view;
                scale[c.yaw != 0.0f] = f.scale;
            }
            else
                EXPECT_GT(f.residual, 0.5) << "yaw " << c.yaw << ": view " << view << " matches too";
        }
    }
    // One gain for the loudspeaker whatever the yaw.
    EXPECT_NEAR(scale[1] / scale[0], 1.0, 1e-3);
}

TEST_F(MeasuredRoomInEngine, InfoFindsTheMeasuredDirectToReverberantRatio)
{
    // The front-left loudspeaker's emitter (SOFA +30), head straight: energy up to the end of the
    // direct window against the rest, both ears.
    const SofaRoom room = twoLoudspeakers();
    const size_t directEnd = 100 + static_cast<size_t>(directWindowSeconds * rate);
    double direct = 0.0, reverberant = 0.0;
    for (bool left : {true, false})
    {
        const std::vector<double> x = sofaRoomResponse(room, viewOf(room, 0.0), 1, left);
        for (size_t t = 0; t < x.size(); ++t)
            (t < directEnd ? direct : reverberant) += x[t] * x[t];
    }
    const double measuredDb = 10.0 * std::log10(direct / reverberant);

    std::ostringstream out, err;
    ASSERT_EQ(describeDataSet(temporary->file("data"), out, err), 0) << err.str();
    const std::string text = out.str();
    const auto line = text.find("Direct-to-reverberant ratio, head straight");
    ASSERT_NE(line, std::string::npos) << text;
    const auto frontLeft = text.find("front-left ", line);
    ASSERT_NE(frontLeft, std::string::npos) << text;
    double storedDb = 0.0;
    ASSERT_EQ(std::sscanf(text.c_str() + frontLeft, "front-left %lf dB", &storedDb), 1) << text;
    // info prints a tenth of a dB; the end fade takes a negligible part of a 150 ms tail.
    EXPECT_NEAR(storedDb, measuredDb, 0.1) << text;
    std::printf("direct-to-reverberant ratio: measured %+.2f dB, stored %+.1f dB\n", measuredDb, storedDb);
}

}  // namespace
}  // namespace quolt::veskadata
