/*
 * Tests the PBRIR reader from end to end. Records are written to a temporary data directory with
 * the writer, opened through the px_ bundle API and the C++ Pbrir and PbrirDat classes, then
 * checked for positions, LFE data, parts, ITDs, delays, nearest-position snapping and error
 * results. PbrirFile keeps one bundle open per test and frees it in TearDown. resultOf opens and
 * frees its own bundle and keeps only the load result. The nearestPosition tests check the tie
 * rules and float precision directly.
 */
#include "Fixtures.h"

#include "vellserial/DatExceptions.h"
#include "vellserial/Factory.h"
#include "vellserial/Pbrir.h"
#include "vellserial/px_pbrir.h"
#include "vellserial/schemas/pbrir_generated.h"

#include "talm/Exceptions.h"

using namespace fixtures;
using quolt::pexa::Pbrir;
using Sph = talm::Spherical<int>;

namespace
{

class PbrirFile : public DataDirTest
{
protected:
    // The file is always saved as 48000_pbrir.dat, whatever rate is requested, so a different rate
    // opens a file that may not contain it. The bundle is stored so that TearDown frees it.
    AvailablePbrirBundle* open(const w::PbrirFileRecord& record, int rate = 48000)
    {
        w::savePbrirFile(record, file("48000_pbrir.dat"));
        bundle = px_available_pbrir_bundle_create(file("48000_pbrir.dat").c_str(), rate);
        return bundle;
    }

    // It uses its own file name and bundle, so it never touches the bundle held by the fixture.
    DatFileLoadResult resultOf(const std::vector<uint8_t>& bytes, int rate = 48000)
    {
        w::saveBytes(bytes, file("x_pbrir.dat"));
        auto* b = px_available_pbrir_bundle_create(file("x_pbrir.dat").c_str(), rate);
        const auto result = b->result;
        // Any result other than Ok must come with both pbrir and positions null.
        EXPECT_TRUE(result == DatFileLoadResult::Ok || (b->pbrir == nullptr && b->positions == nullptr));
        // The bundle is freed here, so only the copied result is returned.
        px_available_pbrir_bundle_destroy(b);
        return result;
    }

    void TearDown() override
    {
        px_available_pbrir_bundle_destroy(bundle);
        DataDirTest::TearDown();
    }

    AvailablePbrirBundle* bundle = nullptr;
};

// It returns -1 when the lookup failed or returned no samples. All the samples expected in these
// tests are positive, so a failure can never match one.
float firstLeft(const PbrirIr& ir)
{
    return ir.result == DatFileLoadResult::Ok && ir.channelCount > 0 && ir.sampleCount > 0 ? ir.channels[0][0] : -1.f;
}

}  // namespace

// smallPbrir holds sets at azimuth 30 and -30 plus an LFE set with id 9. The LFE set is not listed
// among the positions, which is why positionCount is 2.
TEST_F(PbrirFile, BundleListsPositionsLfeAndResolutions)
{
    auto record = smallPbrir();
    record.directOrientationResolution = 15;
    ASSERT_EQ(DatFileLoadResult::Ok, open(record)->result);
    ASSERT_EQ(2u, bundle->positionCount);
    EXPECT_EQ(30, bundle->positions[0].azimuth);
    EXPECT_EQ(0, bundle->positions[0].elevation);
    EXPECT_EQ(-30, bundle->positions[1].azimuth);
    EXPECT_TRUE(bundle->hasLfe);
    EXPECT_EQ(9, bundle->lfeId);
    EXPECT_EQ(15, bundle->directOrientationResolution);
    // The room resolution is not changed here, so 30 is the value smallPbrir sets.
    EXPECT_EQ(30, bundle->roomOrientationResolution);
    const auto version = px_pbrir_get_version(bundle->pbrir);
    EXPECT_EQ(1, version.major);
    EXPECT_EQ(3, version.patch);
    // The positions come back with radius 1.
    EXPECT_EQ((std::vector<Sph>{{30, 0, 1}, {-30, 0, 1}}), bundle->pbrir->getAvailableSpeakerPositions());
}

TEST_F(PbrirFile, LookupsReturnTheStoredPartsItdsAndDelays)
{
    open(smallPbrir());
    const PbrirSpeaker right{30, 0};
    const auto room = px_pbrir_create_from_position(bundle->pbrir, &right, PbrirPartType::Room, 30);
    ASSERT_EQ(DatFileLoadResult::Ok, room.result);
    EXPECT_EQ(2u, room.channelCount);
    EXPECT_EQ(16u, room.sampleCount);
    // Across these tests the stored samples follow a pattern: id × 1000, plus 500 for a room part,
    // plus the orientation. Id 1's room part at 30 therefore gives 1530, and the right channel
    // holds the negative value.
    EXPECT_EQ(1530.f, room.channels[0][0]);
    EXPECT_EQ(-1530.f, room.channels[1][0]);
    EXPECT_EQ(2000.f, firstLeft(px_pbrir_create_from_id(bundle->pbrir, 2, PbrirPartType::Direct, 0)));
    EXPECT_EQ(9530.f, firstLeft(px_pbrir_create_from_id(bundle->pbrir, 9, PbrirPartType::Room, 30)));

    const auto delay = px_pbrir_get_room_part_delay_in_samples_from_position(bundle->pbrir, &right, 30);
    EXPECT_EQ(DatFileLoadResult::Ok, delay.result);
    // At 48000 the delay is 100 + 30 + 48. A later test gets 100 + 30 + 44 at 44100, so the last
    // term follows the rate.
    EXPECT_EQ(100 + 30 + 48, delay.value);
    // This is the LFE set (id 9) at orientation 0, so the delay is 900 + 48.
    EXPECT_EQ(900 + 48, px_pbrir_get_room_part_delay_in_samples_from_id(bundle->pbrir, 9, 0).value);
    EXPECT_EQ(21, px_pbrir_get_itd_from_id(bundle->pbrir, 2, 30).value);
    EXPECT_EQ(10, px_pbrir_get_itd_from_position(bundle->pbrir, &right, 0).value);
}

TEST_F(PbrirFile, PositionLookupSnapsToNearestAndNeverAnswersWithTheLfeSet)
{
    open(smallPbrir());
    // The LFE set sits exactly at (0, -30); both full-range sets are ~41° away, the first wins.
    const PbrirSpeaker lfeDirection{0, -30};
    // The answer is id 1 (1000), because the LFE set is never a candidate for a position lookup,
    // even at an exact match.
    EXPECT_EQ(1000.f, firstLeft(px_pbrir_create_from_position(bundle->pbrir, &lfeDirection, PbrirPartType::Direct, 0)));
    const PbrirSpeaker nearLeft{-50, 10};
    // (-50, 10) is closer to -30 than to 30, so set id 2 answers.
    EXPECT_EQ(2000.f, firstLeft(px_pbrir_create_from_position(bundle->pbrir, &nearLeft, PbrirPartType::Direct, 0)));
    // The stored positions have radius 1, and a point with radius 2 makes the C++ lookup throw
    // WrongUsageException.
    EXPECT_THROW(bundle->pbrir->getIrFromPosition({-30, 0, 2}, quolt::pexa::PbrirPartType::Room, 0), talm::WrongUsageException);
}

TEST_F(PbrirFile, MissingSetsAndOrientationsGiveIrNotFound)
{
    open(smallPbrir());
    const PbrirSpeaker left{-30, 0};
    const auto irNotFound = DatFileLoadResult::IrNotFound;
    // The C API reports a missing orientation (45 or 60) or a missing id (5) as IrNotFound and
    // gives value 0 where a value is expected. The C++ methods throw IrNotFoundException instead.
    EXPECT_EQ(DatFileLoadResult::IrNotFound,
              px_pbrir_create_from_position(bundle->pbrir, &left, PbrirPartType::Room, 45).result);
    EXPECT_EQ(DatFileLoadResult::IrNotFound, px_pbrir_create_from_id(bundle->pbrir, 5, PbrirPartType::Room, 0).result);
    EXPECT_EQ(irNotFound, px_pbrir_get_itd_from_position(bundle->pbrir, &left, 60).result);
    EXPECT_EQ(irNotFound, px_pbrir_get_room_part_delay_in_samples_from_id(bundle->pbrir, 5, 0).result);
    EXPECT_EQ(0, px_pbrir_get_room_part_delay_in_samples_from_id(bundle->pbrir, 5, 0).value);
    EXPECT_THROW(bundle->pbrir->getIrFromId(1, quolt::pexa::PbrirPartType::Room, 45), quolt::pexa::IrNotFoundException);
    EXPECT_THROW(bundle->pbrir->getItdFromId(3, 0), quolt::pexa::IrNotFoundException);
}

TEST_F(PbrirFile, TwoSetsAtOnePositionAnswerWithTheEarlierAndNoLfeMeansNoId)
{
    w::PbrirFileRecord record;
    record.roomOrientationResolution = 30;
    // Both sets are at (0, 0). The position lookup returns id 4 (4500), the first in file order.
    record.sets = {pbrirSet(4, 0, 0, false, {0}), pbrirSet(3, 0, 0, false, {0})};
    open(record);
    EXPECT_FALSE(bundle->hasLfe);
    // With no LFE set, lfeId is 0, so hasLfe must be checked before lfeId is used.
    EXPECT_EQ(0, bundle->lfeId);
    const PbrirSpeaker centre{0, 0};
    EXPECT_EQ(4500.f, firstLeft(px_pbrir_create_from_position(bundle->pbrir, &centre, PbrirPartType::Room, 0)));
}

TEST_F(PbrirFile, AnLfeOnlyFileHasNoPositionsAndPositionLookupsFail)
{
    w::PbrirFileRecord record;
    record.sets = {pbrirSet(9, 0, -30, true, {0})};
    open(record);
    ASSERT_EQ(DatFileLoadResult::Ok, bundle->result);
    EXPECT_EQ(0u, bundle->positionCount);
    // With no candidates, the nearest position is {0, 0, 0}, the same result nearestPosition gives
    // for an empty list.
    EXPECT_EQ((Sph{0, 0, 0}), bundle->pbrir->closestPositionToPoint({0, -30, 1}));
    const PbrirSpeaker p{0, -30};
    EXPECT_EQ(DatFileLoadResult::IrNotFound, px_pbrir_create_from_position(bundle->pbrir, &p, PbrirPartType::Room, 0).result);
    // Lookup by id still reaches the LFE set, which lookup by position cannot.
    EXPECT_EQ(9500.f, firstLeft(px_pbrir_create_from_id(bundle->pbrir, 9, PbrirPartType::Room, 0)));
}

TEST_F(PbrirFile, DuplicateOrientationsKeepTheFirstEntry)
{
    auto record = smallPbrir();
    auto extra = pbrirSet(1, 30, 0, false, {30});
    // A second room part and ITD at orientation 30, marked with 77, are added to set id 1. The
    // lookups still return 1530 and 11, so the first stored entry for an orientation is used.
    extra.roomParts[0].pcms[0].channels[0][0] = 77.f;
    extra.itds[0].values[0].second = 77;
    auto& set = record.sets[0];
    set.roomParts.push_back(extra.roomParts[0]);
    set.itds.push_back(extra.itds[0]);
    open(record);
    EXPECT_EQ(1530.f, firstLeft(px_pbrir_create_from_id(bundle->pbrir, 1, PbrirPartType::Room, 30)));
    EXPECT_EQ(11, px_pbrir_get_itd_from_id(bundle->pbrir, 1, 30).value);
}

TEST_F(PbrirFile, SampleRatesComeFromTheFirstDelayEntry)
{
    // Asking for 44100 from a file with only 48000 fails at load and leaves pbrir null.
    EXPECT_EQ(DatFileLoadResult::SampleRateNotFound, open(smallPbrir({48000}), 44100)->result);
    EXPECT_EQ(nullptr, bundle->pbrir);
    // open overwrites bundle, so the first bundle is freed here and TearDown frees only the
    // second.
    px_available_pbrir_bundle_destroy(bundle);

    ASSERT_EQ(DatFileLoadResult::Ok, open(smallPbrir({48000, 44100}), 44100)->result);
    EXPECT_EQ((std::vector<int>{48000, 44100}), bundle->pbrir->getAvailableSampleRates());
    // At 44100 the rate term of the delay becomes 44.
    EXPECT_EQ(100 + 30 + 44, px_pbrir_get_room_part_delay_in_samples_from_id(bundle->pbrir, 1, 30).value);
}

TEST_F(PbrirFile, FilesThatCannotBeOpenedOrReadGiveResults1And2)
{
    // A missing file is the only case that gives FileNotFound; every other failure in this test is
    // FileNotReadable.
    auto* missing = px_available_pbrir_bundle_create(file("96000_pbrir.dat").c_str(), 96000);
    EXPECT_EQ(DatFileLoadResult::FileNotFound, missing->result);
    px_available_pbrir_bundle_destroy(missing);

    const auto good = w::buildPbrirFile(smallPbrir());
    auto truncated = good;
    // Half of a valid buffer must fail verification.
    truncated.resize(good.size() / 2);
    auto offsetOutside = good;
    // This makes the root offset at least 0xffff, which points past the end of this small buffer.
    offsetOutside[0] = 0xff;
    offsetOutside[1] = 0xff;
    const std::string text = "not a data file, just text\n";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // An HRIR file is a valid flatbuffer with a different identifier, so it is rejected the same
    // way as text or empty input.
    for (const auto& c : {Case{"hrir file", w::buildHrirFile(hrirGrid(90))}, Case{"text", {text.begin(), text.end()}},
                          Case{"empty", {}}, Case{"truncated", truncated}, Case{"root offset outside", offsetOutside}})
        EXPECT_EQ(DatFileLoadResult::FileNotReadable, resultOf(c.bytes)) << c.name;

    // A directory path exists but cannot be read as a file.
    auto* directory = px_available_pbrir_bundle_create(dir.c_str(), 48000);
    EXPECT_EQ(DatFileLoadResult::FileNotReadable, directory->result);
    px_available_pbrir_bundle_destroy(directory);
}

TEST_F(PbrirFile, BrokenInvariantsAreNotReadable)
{
    struct Case
    {
        const char* name;
        void (*damage)(w::PbrirFileRecord&);
    };
    const Case cases[] = {
        {"no sets", [](w::PbrirFileRecord& f) { f.sets.clear(); }},
        {"first set without room-part delays", [](w::PbrirFileRecord& f) { f.sets[0].roomPartDelays.clear(); }},
        {"itd orientation without delay", [](w::PbrirFileRecord& f) { f.sets[1].roomPartDelays.pop_back(); }},
        {"itd lacks a rate value", [](w::PbrirFileRecord& f) { f.sets[2].itds[1].values.clear(); }},
        {"delay lacks a rate value", [](w::PbrirFileRecord& f) { f.sets[1].roomPartDelays[1].values[0].first = 44100; }},
        {"channels of different length", [](w::PbrirFileRecord& f) { f.sets[1].roomParts[0].pcms[0].channels[1].pop_back(); }},
    };
    for (const auto& c : cases)
    {
        auto record = smallPbrir();
        c.damage(record);
        EXPECT_EQ(DatFileLoadResult::FileNotReadable, resultOf(w::buildPbrirFile(record))) << c.name;
    }
    // A part without the PCM of a file rate cannot be served at that rate.
    auto record = smallPbrir();
    record.sets[1].directParts[0].pcms[0].sampleRate = 44100;
    EXPECT_EQ(DatFileLoadResult::SampleRateNotFound, resultOf(w::buildPbrirFile(record)));
}

TEST_F(PbrirFile, MissingVersionIsNotReadable)
{
    // Same slots as the real file, slot 0 left out.
    flatbuffers::FlatBufferBuilder fbb;
    const auto complete = w::buildPbrirFile(smallPbrir());
    // Unpacking into the object API copies every set, so the sets can be written into a new
    // builder.
    const auto* original = serial::GetPBRIRFile(complete.data());
    serial::PBRIRFileT unpacked;
    original->UnPackTo(&unpacked);
    std::vector<flatbuffers::Offset<serial::PBRIRSet>> sets;
    for (const auto& set : unpacked.sets)
        sets.push_back(serial::CreatePBRIRSet(fbb, set.get()));
    const auto setVector = fbb.CreateVector(sets);
    const auto start = fbb.StartTable();
    fbb.AddOffset(serial::PBRIRFile::VT_SETS, setVector);
    // The room resolution is written as 30, and the version field is never added.
    fbb.AddElement<int16_t>(serial::PBRIRFile::VT_ROOMORIENTATIONRESOLUTION, 30, 0);
    // The file is finished with the correct identifier, so the missing version is its only fault.
    fbb.Finish(flatbuffers::Offset<serial::PBRIRFile>(fbb.EndTable(start)), "BRIR");
    const std::vector<uint8_t> bytes(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
    EXPECT_EQ(DatFileLoadResult::FileNotReadable, resultOf(bytes));
}

TEST_F(PbrirFile, ReaderExceptionsAreTranslated)
{
    w::savePbrirFile(smallPbrir(), file("48000_pbrir.dat"));
    const quolt::pexa::PbrirFactory factory;
    // The C++ Pbrir throws pexa exceptions. A missing file gives FileNotFoundException, and a file
    // of another type gives NotReadableException.
    EXPECT_THROW(Pbrir(file("44100_pbrir.dat"), 44100, factory), quolt::pexa::FileNotFoundException);
    w::saveHpcFile({}, file("hpc.dat"));
    EXPECT_THROW(Pbrir(file("hpc.dat"), 48000, factory), quolt::pexa::NotReadableException);
    // Construction with a rate the file lacks succeeds, and the error only appears when a lookup
    // runs.
    const Pbrir wrongRate(file("48000_pbrir.dat"), 44100, factory);
    EXPECT_THROW(wrongRate.getIrFromId(1, quolt::pexa::PbrirPartType::Room, 0), quolt::pexa::SampleRateFileNotFoundException);
    // PbrirDat throws vellserial exceptions for a missing position, id or orientation.
    const quolt::vellserial::PbrirDat dat(file("48000_pbrir.dat"), quolt::vellserial::Factory());
    // (0, -30) is the direction of the LFE set, and PbrirDat does not match that set by position.
    EXPECT_THROW(dat.getPbrirSet(Sph{0, -30, 1}, 48000), quolt::vellserial::FlatBufferDatFilePbrirPositionNotFoundException);
    EXPECT_THROW(dat.getPbrirSet(3, 48000), quolt::vellserial::FlatBufferDatFilePbrirIdNotFoundException);
    EXPECT_THROW(dat.getPbrirSet(1, 48000).getItd(45),
                 quolt::vellserial::FlatBufferDatFilePbrirListenerOrientationNotFoundException);
    EXPECT_EQ(9, dat.getLfeId().value());
}

TEST(NearestPosition, FollowsGreatCircleDistanceAndTheElevationTieRule)
{
    struct Case
    {
        const char* name;
        std::vector<Sph> candidates;
        Sph point;
        Sph expected;
    };
    // (0, 30) and (30, 0) are both 30° from (0, 0); the one with the point's elevation wins in
    // either order. -170 is 20° from 170 across the wrap, but 80° from -90.
    const Case cases[] = {
        {"equal distance: the elevation that matches wins", {{0, 30, 1}, {30, 0, 1}}, {0, 0, 1}, {30, 0, 1}},
        {"equal distance, matching elevation first", {{30, 0, 1}, {0, 30, 1}}, {0, 0, 1}, {30, 0, 1}},
        {"nearer wins", {{0, 0, 1}, {30, 0, 1}}, {10, 0, 1}, {0, 0, 1}},
        {"exact tie keeps the earlier", {{-30, 0, 1}, {30, 0, 1}}, {0, 0, 1}, {-30, 0, 1}},
        {"azimuth wraps", {{170, 0, 1}, {-90, 0, 1}}, {-170, 0, 1}, {170, 0, 1}},
        {"empty list", {}, {10, 10, 1}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        bool sameSphere = false;
        EXPECT_EQ(c.expected, quolt::pexa::nearestPosition(c.candidates, c.point, sameSphere)) << c.name;
        // Every case, the empty list included, must report the same sphere, because all the radii
        // are 1.
        EXPECT_TRUE(sameSphere) << c.name;
    }
}

TEST(NearestPosition, AnExactMatchIsChosenAtEveryElevation)
{
    // At some elevations the single-precision cosine sum of an exact match exceeds 1; the exact
    // position must still win over a neighbour one degree away.
    for (int elevation = -90; elevation <= 90; ++elevation)
        for (const int azimuth : {-135, -30, 0, 45, 110, 180})
        {
            const Sph exact{azimuth, elevation, 1};
            // The neighbour is placed first, one degree toward the equator, so the exact match can
            // only win on distance and never on order.
            const std::vector<Sph> candidates{{azimuth, elevation > 0 ? elevation - 1 : elevation + 1, 1}, exact};
            bool sameSphere = false;
            EXPECT_EQ(exact, quolt::pexa::nearestPosition(candidates, exact, sameSphere))
                << azimuth << "/" << elevation;
        }
}
