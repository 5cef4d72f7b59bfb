/*
 * Tests HRIR loading: the grid index arithmetic of HrirSet on synthetic grids, the rejection of
 * grids that cannot be indexed, and the px_hrir functions end to end on files written into the
 * temporary data directory. On the 5-degree grid used here, a (row, column) pair names point row *
 * 73 + column. The hrirGrid fixture stores that index in the left ear, its negative in the right
 * ear and index - 1000 as the ITD, so each lookup can be checked against the expected point.
 */
#include "Fixtures.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/Factory.h"
#include "vellserial/HrirDat.h"
#include "vellserial/px_hrir.h"

using namespace fixtures;
using quolt::vellserial::HrirSet;

namespace
{

// Each entry is a two-channel, one-sample buffer with ITD 0. Only the resolution and the entry
// count vary, and the HrirSet constructor checks both.
std::unique_ptr<HrirSet> emptyGrid(unsigned long resolution, size_t entries)
{
    std::vector<std::unique_ptr<talm::AudioBuffer<float>>> hrirs;
    for (size_t i = 0; i < entries; ++i)
        hrirs.push_back(std::make_unique<talm::AudioBuffer<float>>(2, talm::units::Samples(1, 0)));
    return std::make_unique<HrirSet>(1, "g", resolution, std::move(hrirs), std::vector<int>(entries, 0));
}

class HrirFile : public DataDirTest
{
protected:
    HrirHandle* open(const w::HrirFileRecord& record, const char* name = "Quolt", int rate = 48000)
    {
        w::saveHrirFile(record, file("hrir.dat"));
        // The handle is kept in a member so that TearDown frees it even when an assertion ends the
        // test early.
        handle = px_hrir_create(file("hrir.dat").c_str(), name, rate);
        return handle;
    }

    DatFileLoadResult resultOf(const w::HrirFileRecord& record, const char* name = "Quolt", int rate = 48000)
    {
        auto* h = open(record, name, rate);
        const auto result = h->result;
        // A failed load must leave both reader and set null.
        EXPECT_TRUE(result == DatFileLoadResult::Ok || (h->reader == nullptr && h->set == nullptr));
        px_hrir_destroy(h);
        // Cleared so that TearDown does not destroy the same handle a second time.
        handle = nullptr;
        return result;
    }

    void TearDown() override
    {
        // Safe to call with null, because px_hrir_destroy returns at once on a null handle.
        px_hrir_destroy(handle);
        DataDirTest::TearDown();
    }

    HrirHandle* handle = nullptr;
};

}  // namespace

TEST(HrirGrid, DirectionsSnapToTheNearestPointOfA5DegreeGrid)
{
    // 2701 is 37 elevation rows times 73 azimuth columns at 5 degrees, with column 36 at azimuth 0
    // and row 18 at elevation 0.
    const auto grid = emptyGrid(5, 2701);
    struct Case
    {
        int azimuth, elevation, row, column;
    };
    const Case cases[] = {
        {0, 0, 18, 36},     {30, 0, 18, 42},    {-30, 0, 18, 30},    {2, 0, 18, 36},     {3, 0, 18, 37},
        {-3, 0, 18, 35},    {180, 0, 18, 72},   {-180, 0, 18, 72},   {181, 0, 18, 0},    {400, 0, 18, 44},
        {-200, 0, 18, 68},  {0, 90, 36, 36},    {0, -90, 0, 36},     {7, 13, 21, 37},
        // Beyond a pole the direction comes down on the other side: (30, 100) is (-30, 80).
        {30, 100, 34, 30},  {30, 300, 30, 42},  {30, -100, 2, 30},   {30, 460, 34, 30},  {-10, -300, 6, 34},
        {725, 0, 18, 37},   {0, 270, 36, 36},    {0, -270, 36, 36},   {INT32_MIN, INT32_MIN, 8, 62},
    };
    for (const auto& c : cases)
        EXPECT_EQ(size_t(c.row * 73 + c.column), grid->gridIndex(c.azimuth, c.elevation))
            << c.azimuth << "/" << c.elevation;
}

TEST(HrirGrid, SetsThatCannotBeIndexedAreRejected)
{
    // Resolutions 0 and 361, and lengths one short of the grid, all throw at construction.
    EXPECT_THROW(emptyGrid(0, 10), quolt::vellserial::FlatbufferDatFileReadableException);
    EXPECT_THROW(emptyGrid(361, 10), quolt::vellserial::FlatbufferDatFileReadableException);
    EXPECT_THROW(emptyGrid(5, 2700), quolt::vellserial::FlatbufferDatFileReadableException);
    EXPECT_THROW(emptyGrid(7, 26 * 52), quolt::vellserial::FlatbufferDatFileReadableException);
    // Every reachable index stays inside a grid of exactly the minimum length.
    for (const int s : {1, 7, 11, 90, 97, 180, 250, 360})
    {
        // Angles well beyond one turn in both directions are swept in 3- and 7-degree steps to
        // check that no index escapes the grid.
        const auto grid = emptyGrid(s, w::hrirGridEntryCount(s));
        for (int e = -400; e <= 400; e += 3)
            for (int a = -400; a <= 400; a += 7)
                ASSERT_LT(grid->gridIndex(a, e), grid->size()) << s << ": " << a << "/" << e;
    }
}

TEST_F(HrirFile, GetReturnsBothEarsAndTheItdOfTheSnappedPoint)
{
    ASSERT_EQ(DatFileLoadResult::Ok, open(hrirGrid(5))->result);
    struct Case
    {
        float azimuth, elevation;
        int row, column;
    };
    // Angles are truncated toward zero before snapping: 27.9 -> 27 (column 41, where 28 would
    // give 42), -2.7 -> -2 (column 36, where -3 would give 35).
    const Case cases[] = {{29.9f, 0.f, 18, 42}, {-0.7f, 0.f, 18, 36}, {27.9f, 0.f, 18, 41},
                          {-2.7f, 0.f, 18, 36}, {30.f, 100.f, 34, 30}, {0.f, -30.f, 12, 36},
                          {-360.5f, 0.f, 18, 36}, {NAN, 45.f, 27, 36}};
    for (const auto& c : cases)
    {
        // -360.5 loses its whole turn to fmod and truncates to 0, and a NaN azimuth counts as 0,
        // so both land on column 36. Elevation 45 gives row (45 + 90) / 5 = 27.
        const int index = c.row * 73 + c.column;
        const auto ir = px_hrir_get(handle->set, c.azimuth, c.elevation);
        // Every fixture response is 8 samples long.
        ASSERT_EQ(8u, ir.sampleCount);
        EXPECT_EQ(float(index), ir.left[0]) << c.azimuth << "/" << c.elevation;
        EXPECT_EQ(-float(index), ir.right[0]) << c.azimuth << "/" << c.elevation;
        EXPECT_EQ(index - 1000, px_hrir_get_itd(handle->set, c.azimuth, c.elevation));
    }
    const auto version = px_hrir_get_version(handle->reader);
    EXPECT_EQ(4, version.major);
    EXPECT_EQ(6, version.patch);
}

TEST_F(HrirFile, PicksTheRateAndTheSetByExactName)
{
    auto record = hrirGrid(90, "Quolt", {44100, 48000});
    auto other = hrirGrid(90, "Other", {48000}).sets[0];
    other.hrirs[0].pcms[0].channels[0][0] = 42.f;
    record.sets.insert(record.sets.begin(), other);
    // After the insert, Quolt sits at index 1. Its point 0 gets sample 7 and ITD 70 at 48000, the
    // second of its rates, so a lookup shows both the set and the rate that were chosen.
    record.sets[1].hrirs[0].pcms[1].channels[0][0] = 7.f;
    record.sets[1].hrirs[0].itds[1].second = 70;

    ASSERT_EQ(DatFileLoadResult::Ok, open(record, "Quolt", 48000)->result);
    // On a 90-degree grid, (-170, -90) snaps to point 0, where the edited values live.
    EXPECT_EQ(7.f, px_hrir_get(handle->set, -170, -90).left[0]);
    EXPECT_EQ(70, px_hrir_get_itd(handle->set, -170, -90));
    EXPECT_EQ("Quolt", handle->set->getName());
    // Destroyed by hand before reopening because open overwrites the member, and TearDown then
    // frees only the second handle.
    px_hrir_destroy(handle);
    ASSERT_EQ(DatFileLoadResult::Ok, open(record, "Other", 48000)->result);
    EXPECT_EQ(42.f, px_hrir_get(handle->set, -170, -90).left[0]);
}

TEST_F(HrirFile, FailuresBecomeResultCodes)
{
    auto* missing = px_hrir_create(file("hrir.dat").c_str(), "Quolt", 48000);
    EXPECT_EQ(DatFileLoadResult::FileNotFound, missing->result);
    EXPECT_EQ(nullptr, missing->set);
    px_hrir_destroy(missing);

    // A lowercase name finds no set, and 44100 is not among the rates this file offers.
    EXPECT_EQ(DatFileLoadResult::IrNotFound, resultOf(hrirGrid(90), "quolt"));
    EXPECT_EQ(DatFileLoadResult::SampleRateNotFound, resultOf(hrirGrid(90), "Quolt", 44100));

    struct Case
    {
        const char* name;
        void (*damage)(w::HrirFileRecord&);
        DatFileLoadResult expected;
    };
    // Structural damage gives FileNotReadable. A single point lacking data for the requested rate
    // gives SampleRateNotFound instead. Resolution 45 fails because the grid holds only enough
    // points for 90.
    const Case cases[] = {
        {"resolution 0", [](w::HrirFileRecord& f) { f.sets[0].resolution = 0; }, DatFileLoadResult::FileNotReadable},
        {"negative resolution", [](w::HrirFileRecord& f) { f.sets[0].resolution = -5; }, DatFileLoadResult::FileNotReadable},
        {"grid too short", [](w::HrirFileRecord& f) { f.sets[0].hrirs.pop_back(); }, DatFileLoadResult::FileNotReadable},
        {"finer step than the grid holds", [](w::HrirFileRecord& f) { f.sets[0].resolution = 45; }, DatFileLoadResult::FileNotReadable},
        {"mono response", [](w::HrirFileRecord& f) { f.sets[0].hrirs[3].pcms[0].channels.pop_back(); }, DatFileLoadResult::FileNotReadable},
        {"ears of different length", [](w::HrirFileRecord& f) { f.sets[0].hrirs[3].pcms[0].channels[1].push_back(0.f); }, DatFileLoadResult::FileNotReadable},
        {"a point lacks the ITD of the rate", [](w::HrirFileRecord& f) { f.sets[0].hrirs[5].itds[0].first = 44100; }, DatFileLoadResult::SampleRateNotFound},
        {"a point lacks the PCM of the rate", [](w::HrirFileRecord& f) { f.sets[0].hrirs[5].pcms[0].sampleRate = 1; }, DatFileLoadResult::SampleRateNotFound},
    };
    for (const auto& c : cases)
    {
        auto record = hrirGrid(90);
        c.damage(record);
        EXPECT_EQ(c.expected, resultOf(record)) << c.name;
    }

    // A PBRIR file under the HRIR name is reported as unreadable rather than loaded.
    w::savePbrirFile(smallPbrir(), file("hrir.dat"));
    auto* wrongKind = px_hrir_create(file("hrir.dat").c_str(), "Quolt", 48000);
    EXPECT_EQ(DatFileLoadResult::FileNotReadable, wrongKind->result);
    px_hrir_destroy(wrongKind);
}

TEST_F(HrirFile, ReaderThrowsTheFamilyExceptions)
{
    w::saveHrirFile(hrirGrid(90), file("hrir.dat"));
    const quolt::vellserial::HrirDat dat(file("hrir.dat"), 48000, std::make_unique<quolt::vellserial::Factory>());
    // The reader matches names exactly too, and throws its own not-found exception instead of
    // returning a result code.
    EXPECT_THROW(dat.getHrirSet("QUOLT"), quolt::vellserial::FlatBufferDatFileHrirNotFoundException);
    EXPECT_EQ(7, dat.getHrirSet("Quolt")->getId());
    // A missing file throws in the constructor itself.
    EXPECT_THROW(quolt::vellserial::HrirDat(file("none.dat"), 48000, std::make_unique<quolt::vellserial::Factory>()),
                 quolt::vellserial::FlatbufferDatFileNotFoundException);
}
