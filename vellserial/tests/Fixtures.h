/*
 * Test support that gives each fixture its own temporary directory and points VESKA_DATA_DIR at it
 * while the test runs, restoring the earlier value or absence afterwards. It also provides
 * builders of in-memory records for the project's writers. These records encode their identity in
 * sample values, ITDs and delays, so a test can tell from a lookup which set, orientation, rate or
 * grid point came back.
 */
#pragma once

// Tiny data files written with the project's own writers into a temporary directory that
// VESKA_DATA_DIR points at for the duration of a test.

#include "tests/support/TemporaryDirectory.h"
#include "vellserial/writer/DatWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fixtures
{

namespace w = quolt::vellserial::writer;

class DataDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temporary = std::make_unique<quolt::mirova::test::TemporaryDirectory>("veska-data-test");
        dir = temporary->path().string();
        // The previous value is kept so that TearDown can restore it. hadPrevious separates an
        // unset variable from one set to an empty string.
        const char* previous = std::getenv("VESKA_DATA_DIR");
        hadPrevious = previous != nullptr;
        if (hadPrevious)
            previousValue = previous;
        setenv("VESKA_DATA_DIR", dir.c_str(), 1);
    }

    void TearDown() override
    {
        // The directory is removed before the variable is restored, while it still points there.
        temporary.reset();
        if (hadPrevious)
            setenv("VESKA_DATA_DIR", previousValue.c_str(), 1);
        else
            unsetenv("VESKA_DATA_DIR");
    }

    std::string file(const std::string& name) const { return dir + "/" + name; }

    void writeText(const std::string& name, const std::string& text) const
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete once this returns.
        std::ofstream(file(name)) << text;
    }

    std::string dir;

private:
    std::unique_ptr<quolt::mirova::test::TemporaryDirectory> temporary;
    bool hadPrevious = false;
    std::string previousValue;
};

// Two channels of `length` samples: left = value, right = -value (first sample), then zeros.
inline w::PcmRecord stereoIr(int sampleRate, float value, size_t length = 8)
{
    // Both channels have the same length; the readers reject ears of different lengths.
    w::PcmRecord pcm{sampleRate, {std::vector<float>(length, 0.f), std::vector<float>(length, 0.f)}};
    pcm.channels[0][0] = value;
    pcm.channels[1][0] = -value;
    return pcm;
}

// A PBRIR set whose samples, ITDs and delays encode (id, orientation) so lookups can be checked.
inline w::PbrirSetRecord pbrirSet(int id, int azimuth, int elevation, bool isLfe, const std::vector<int>& orientations,
                                  const std::vector<int>& rates = {48000})
{
    w::PbrirSetRecord set;
    set.id = id;
    set.azimuth = static_cast<int16_t>(azimuth);
    set.elevation = static_cast<int16_t>(elevation);
    set.isLfe = isLfe;
    for (const int o : orientations)
    {
        const auto key = static_cast<int16_t>(o);
        w::PbrirPartRecord direct{key, {}};
        w::PbrirPartRecord room{key, {}};
        w::OrientationValuesRecord itd{key, {}};
        w::OrientationValuesRecord delay{key, {}};
        for (const int rate : rates)
        {
            // The first direct sample is id * 1000 + orientation, so set 2 at orientation 30 gives
            // 2030. The room part adds 500 and is 16 samples long.
            direct.pcms.push_back(stereoIr(rate, float(id * 1000 + o)));
            room.pcms.push_back(stereoIr(rate, float(id * 1000 + o + 500), 16));
            // The ITD is id * 10 + orientation / 30, so set 1 at orientation 30 gives 11.
            itd.values.emplace_back(rate, id * 10 + o / 30);
            // The delay adds rate / 1000, so set 1 at orientation 0 and 48000 Hz gives 100 + 0 +
            // 48 = 148.
            delay.values.emplace_back(rate, 100 * id + o + rate / 1000);
        }
        set.directParts.push_back(direct);
        set.roomParts.push_back(room);
        set.itds.push_back(itd);
        set.roomPartDelays.push_back(delay);
    }
    return set;
}

// Sets (1, 30/0), (2, -30/0) and the LFE set (9, 0/-30), orientations 0 and 30 on a 30° grid.
inline w::PbrirFileRecord smallPbrir(const std::vector<int>& rates = {48000})
{
    w::PbrirFileRecord file;
    file.version = {1, 2, 3};
    file.directOrientationResolution = 30;
    file.roomOrientationResolution = 30;
    file.sets = {pbrirSet(1, 30, 0, false, {0, 30}, rates), pbrirSet(2, -30, 0, false, {0, 30}, rates),
                 pbrirSet(9, 0, -30, true, {0, 30}, rates)};
    return file;
}

// A complete grid whose point i carries i in the left ear's first sample and ITD i - 1000.
inline w::HrirFileRecord hrirGrid(int resolution, const std::string& name = "Quolt",
                                  const std::vector<int>& rates = {48000})
{
    w::HrirFileRecord file;
    file.version = {4, 5, 6};
    w::HrirSetRecord set{7, name, resolution, {}};
    // There is one point per grid entry as the writer counts them, and the loop index i is the
    // value each point carries.
    for (int i = 0; i < w::hrirGridEntryCount(resolution); ++i)
    {
        w::HrirPointRecord point;
        for (const int rate : rates)
        {
            point.pcms.push_back(stereoIr(rate, float(i)));
            // ITDs are i - 1000, so they are negative for the first thousand points, which keeps
            // them distinct from sample values.
            point.itds.emplace_back(rate, i - 1000);
        }
        set.hrirs.push_back(point);
    }
    file.sets.push_back(set);
    return file;
}

inline w::HpcVariantRecord hpcVariant(bool phaseFlag, float firstSample, std::vector<int> rates = {48000})
{
    w::HpcVariantRecord variant{phaseFlag, {}};
    for (const int rate : rates)
        variant.pcms.push_back({rate, {{firstSample, 0.5f, 0.25f}}});
    return variant;
}

}  // namespace fixtures
