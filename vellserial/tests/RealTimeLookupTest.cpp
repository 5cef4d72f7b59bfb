/*
 * Checks that lookups through the px_ C API make no heap allocations once the files are loaded.
 * This covers PBRIR parts, delays, ITDs and HRIRs, including lookups that fail, over a sweep of
 * head rotations.
 */
#include "Fixtures.h"

#include "tests/support/AllocationCounter.h"
#include "vellserial/px_hrir.h"
#include "vellserial/px_pbrir.h"

using namespace fixtures;

TEST_F(DataDirTest, HeadRotationLookupsDoNotAllocate)
{
    w::savePbrirFile(smallPbrir(), file("48000_pbrir.dat"));
    w::saveHrirFile(hrirGrid(5), file("hrir.dat"));
    auto* bundle = px_available_pbrir_bundle_create(file("48000_pbrir.dat").c_str(), 48000);
    auto* hrir = px_hrir_create(file("hrir.dat").c_str(), "Quolt", 48000);
    ASSERT_EQ(DatFileLoadResult::Ok, bundle->result);
    ASSERT_EQ(DatFileLoadResult::Ok, hrir->result);

    long checksum = 0;
    // Counting starts only after both files are loaded, so loading is allowed to allocate.
    quolt::mirova::test::CountAllocations counter;
    for (int yaw = -180; yaw <= 180; yaw += 5)
    {
        const PbrirSpeaker position{30 - yaw, yaw / 4};
        const int key = yaw % 60 == 0 ? 30 : 45;  // 45 is missing: the failure path must not allocate either
        checksum += px_pbrir_create_from_position(bundle->pbrir, &position, PbrirPartType::Room, key).sampleCount;
        checksum += px_pbrir_get_room_part_delay_in_samples_from_position(bundle->pbrir, &position, key).value;
        // This uses the LFE set's id as given by the bundle.
        checksum += px_pbrir_get_itd_from_id(bundle->pbrir, bundle->lfeId, key).value;
        checksum += px_pbrir_create_from_id(bundle->pbrir, 7, PbrirPartType::Direct, 0).result == DatFileLoadResult::IrNotFound;
        checksum += px_hrir_get(hrir->set, float(yaw) + 0.5f, float(yaw) / 3.f).sampleCount;
        checksum += px_hrir_get_itd(hrir->set, float(yaw), 10.f);
    }
    EXPECT_EQ(counter.count(), 0u);
    // The checksum keeps every result in use and shows that at least some lookups return data.
    EXPECT_NE(0, checksum);

    px_hrir_destroy(hrir);
    px_available_pbrir_bundle_destroy(bundle);
}
