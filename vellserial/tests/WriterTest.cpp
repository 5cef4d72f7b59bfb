/*
 * Tests the data-file writer. It builds PBRIR, HRIR and HPC buffers, checks the four-byte
 * identifier at offset 4 and the flatbuffers verification, and reads the fields back through the
 * generated accessors. It also checks the HRIR grid helpers against worked resolutions and checks
 * that saving to a path that cannot be written throws DatWriteException.
 */
#include "vellserial/writer/DatWriter.h"

#include "vellserial/schemas/hpc_generated.h"
#include "vellserial/schemas/hrir_generated.h"
#include "vellserial/schemas/pbrir_generated.h"

#include <gtest/gtest.h>

#include <cstring>

namespace w = quolt::vellserial::writer;

namespace
{

// Each of the two channels is filled with one constant value, so any sample shows which channel
// and record it came from.
w::PcmRecord stereo(int rate, float left, float right, size_t length = 8)
{
    return {rate, {std::vector<float>(length, left), std::vector<float>(length, right)}};
}

}  // namespace

TEST(DatWriter, PbrirFileCarriesIdentifierAndEverySlot)
{
    w::PbrirFileRecord file;
    // The negative patch and orientation values, and the 44100 → 220 delay stored second, must
    // come back unchanged and in order.
    file.version = {2, 3, -4};
    file.directOrientationResolution = 30;
    file.roomOrientationResolution = 15;
    w::PbrirSetRecord set;
    set.id = 7;
    set.azimuth = -30;
    set.elevation = 45;
    set.isLfe = true;
    set.directParts = {{0, {stereo(48000, 1.f, 2.f)}}};
    set.roomParts = {{-150, {stereo(48000, 3.f, 4.f, 16)}}};
    set.itds = {{-150, {{48000, -12}}}};
    set.roomPartDelays = {{-150, {{48000, 240}, {44100, 220}}}};
    file.sets = {set};

    const auto bytes = w::buildPbrirFile(file);
    ASSERT_GE(bytes.size(), 8u);
    // The identifier comes right after the 4-byte root offset.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 4, "BRIR", 4));
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    ASSERT_TRUE(serial::VerifyPBRIRFileBuffer(verifier));

    const auto* root = serial::GetPBRIRFile(bytes.data());
    EXPECT_EQ(2, root->version()->major());
    EXPECT_EQ(-4, root->version()->patch());
    EXPECT_EQ(30, root->directOrientationResolution());
    EXPECT_EQ(15, root->roomOrientationResolution());
    const auto* s = root->sets()->Get(0);
    EXPECT_EQ(7, s->id());
    EXPECT_EQ(-30, s->position()->azimuth());
    EXPECT_EQ(45, s->position()->elevation());
    EXPECT_TRUE(s->isLfe());
    const auto* room = s->roomParts()->Get(0);
    EXPECT_EQ(-150, room->listenerOrientation());
    const auto* samples = room->pcms()->Get(0)->channels()->Get(1)->samples();
    ASSERT_EQ(16u, samples->size());
    EXPECT_EQ(4.f, samples->Get(15));
    // Samples are viewed in place by the reader, so they must be float-aligned in the buffer.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(samples->data()) % alignof(float));
    EXPECT_EQ(220, s->roomPartDelays()->Get(0)->values()->Get(1)->value());
}

TEST(DatWriter, HrirAndHpcFilesVerify)
{
    w::HrirFileRecord hrir;
    hrir.sets = {{1, "Quolt", 90, {}}};
    // Resolution 90 gives 15 grid entries. Entry i carries sample i and ITD i, so entry 14 reads
    // back ITD 14.
    for (int i = 0; i < w::hrirGridEntryCount(90); ++i)
        hrir.sets[0].hrirs.push_back({{stereo(48000, float(i), -float(i))}, {{48000, i}}});
    const auto hrirBytes = w::buildHrirFile(hrir);
    flatbuffers::Verifier hrirVerifier(hrirBytes.data(), hrirBytes.size());
    EXPECT_TRUE(serial::VerifyHRIRFileBuffer(hrirVerifier));
    EXPECT_EQ(0, std::memcmp(hrirBytes.data() + 4, "HRIR", 4));
    const auto* set = serial::GetHRIRFile(hrirBytes.data())->sets()->Get(0);
    EXPECT_EQ("Quolt", set->name()->str());
    EXPECT_EQ(15u, set->hrirs()->size());
    EXPECT_EQ(14, set->hrirs()->Get(14)->itds()->Get(0)->itd());

    w::HpcFileRecord hpc;
    // The second variant has no PCMs and phaseFlag false, so an empty variant must still be
    // written and keep its flag.
    hpc.sets = {{3, "Veltran A", {{true, {{48000, {{1.f, 0.f}}}}}, {false, {}}}}};
    const auto hpcBytes = w::buildHpcFile(hpc);
    flatbuffers::Verifier hpcVerifier(hpcBytes.data(), hpcBytes.size());
    EXPECT_TRUE(serial::VerifyHPCFileBuffer(hpcVerifier));
    EXPECT_EQ(0, std::memcmp(hpcBytes.data() + 4, "HPIR", 4));
    const auto* variants = serial::GetHPCFile(hpcBytes.data())->sets()->Get(0)->variants();
    EXPECT_TRUE(variants->Get(0)->phaseFlag());
    EXPECT_FALSE(variants->Get(1)->phaseFlag());
}

TEST(DatWriter, GridHelpersCoverEveryReachableIndex)
{
    struct Case
    {
        int resolution, perRow, entries;
    };
    // s = 7 and s = 11 do not divide 180 or 360: the snapping rule can reach one row (or one
    // column) past the last whole step, so the grid must be that much longer.
    for (const auto& c : {Case{5, 73, 2701}, Case{90, 5, 15}, Case{1, 361, 181 * 361}, Case{7, 52, 27 * 52},
                          Case{11, 33, 16 * 33 + 34}, Case{360, 2, 4}, Case{0, 0, 0}})
    {
        // Resolution 7: perRow 52, last row 183/7 = 26, last column 363/7 = 51, so 26 × 52 + 52
        // entries. Resolution 11: last row 16, last column 33, so 16 × 33 + 34 entries.
        EXPECT_EQ(c.perRow, w::hrirGridPointsPerRow(c.resolution)) << c.resolution;
        EXPECT_EQ(c.entries, w::hrirGridEntryCount(c.resolution)) << c.resolution;
    }
    // Row-major at 5°: index 18 × 73 + 72 is column 72 (azimuth 180) in row 18 (elevation 0).
    EXPECT_EQ(std::make_pair(-180, -90), w::hrirGridDirection(5, 0));
    EXPECT_EQ(std::make_pair(180, 0), w::hrirGridDirection(5, 18 * 73 + 72));
    EXPECT_EQ(std::make_pair(-150, 90), w::hrirGridDirection(5, 36 * 73 + 6));
}

TEST(DatWriter, UnwritablePathThrows)
{
    // Opening the file fails because its directory does not exist.
    EXPECT_THROW(w::saveHpcFile({}, "/nonexistent-dir/for/sure/hpc.dat"), w::DatWriteException);
}
