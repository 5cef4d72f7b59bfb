/*
 * Tests the direct and room paths. It checks their steady-state gain for a constant input at
 * several ambience values, the room level that ambience -100 produces, and how the room-part delay
 * moves to a new value and is clamped. Each path gets a one-sample unit IR, so only the shelves,
 * the level and the delay shape the output.
 */
#include "engine/render/DirectRoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr size_t kBlock = 128;

float db(float gainDb)
{
    // Converts decibels to a linear factor; for example, -7 dB gives 10^-0.35, about 0.4467.
    return std::pow(10.0f, gainDb / 20.0f);
}

// Steady-state output for a constant input of 1 after the ambience ramps settled.
template <typename Create, typename Update, typename Ambience, typename Process, typename Destroy>
float dcGain(float ambience, Create create, Update update, Ambience setAmbience, Process process, Destroy destroy)
{
    // The template parameters let one routine drive both paths through their own create, update,
    // ambience, process and destroy functions.
    auto* p = create(kRate, kBlock);
    const std::vector<float> unit{1.0f};
    update(p, unit.data(), unit.size());
    setAmbience(p, ambience);
    std::vector<float> in(kBlock), out(kBlock);
    // 400 blocks of 128 make 51200 samples, just over a second at 48 kHz, for the ramps to settle.
    // The value returned is the last sample of the last block.
    for (int k = 0; k < 400; ++k) {
        std::fill(in.begin(), in.end(), 1.0f);
        process(p, in.data(), out.data(), kBlock);
    }
    destroy(p);
    return out.back();
}

struct AmbienceCase {
    float ambience;
    float directShelfDb;
    float roomLevelDb;
    float roomShelfDb;
};

class Ambience : public testing::TestWithParam<AmbienceCase> {};

// A low shelf's DC gain is its shelf gain, so the DC response shows shelf and level together.
TEST_P(Ambience, SetsShelvesAndRoomLevel)
{
    const AmbienceCase c = GetParam();
    const float direct = dcGain(c.ambience, px_direct_create, px_direct_update_ir, px_direct_ambience,
                                [](px_direct* d, float* in, float* out, size_t n) { px_direct_process(d, in, out, n); },
                                px_direct_destroy);
    const float room = dcGain(c.ambience, px_room_create, px_room_update_ir, px_room_ambience, px_room_process,
                              px_room_destroy);
    EXPECT_NEAR(direct, db(c.directShelfDb), 1e-3f);
    // The room expectation adds the level and the shelf in dB: ambience 50 gives 3.5 - 3 = 0.5 dB,
    // and ambience 100 gives 7 - 6 = 1 dB.
    EXPECT_NEAR(room, db(c.roomLevelDb + c.roomShelfDb), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, Ambience,
                         testing::Values(AmbienceCase{-100, 4, -7, 0}, AmbienceCase{0, 0, 0, 0},
                                         AmbienceCase{50, 0, 3.5f, -3}, AmbienceCase{100, 0, 7, -6}));

TEST(Ambience, MinusHundredGivesRoomLevelFactor04467)
{
    px_room* room = px_room_create(kRate, kBlock);
    px_room_ambience(room, -100);
    // 0.4467 is db(-7), the room level in the table row for ambience -100.
    EXPECT_NEAR(room->levelTarget, 0.4467f, 1e-4f);
    EXPECT_EQ(room->shelfGainDb, 0.0f);
    px_room_destroy(room);
}

// Position of the first non-zero output sample for an impulse at sample 0 of
// each block, block after block.
std::vector<long> roomImpulsePositions(float fromDelay, float toDelay, int blocks)
{
    px_room* room = px_room_create(kRate, kBlock);
    const std::vector<float> unit{1.0f};
    px_room_update_ir(room, unit.data(), 1);
    px_room_room_part_delay_in_samples(room, fromDelay);
    std::vector<float> in(kBlock), out(kBlock);
    std::vector<float> all;
    // 20 silent blocks, 2560 samples, let the first delay settle before it is changed.
    for (int k = 0; k < 20; ++k) {  // settle
        std::fill(in.begin(), in.end(), 0.0f);
        px_room_process(room, in.data(), out.data(), kBlock);
    }
    px_room_room_part_delay_in_samples(room, toDelay);
    for (int k = 0; k < blocks; ++k) {
        std::fill(in.begin(), in.end(), 0.0f);
        // Impulses enter in blocks 3, 7, 11 and so on, at input positions 384, 896, 1408 and so
        // on.
        if (k % 4 == 3)
            in[0] = 1.0f;
        px_room_process(room, in.data(), out.data(), kBlock);
        all.insert(all.end(), out.begin(), out.end());
    }
    std::vector<long> positions;
    // Only samples above 0.5 in magnitude count, so each unit impulse is found once.
    for (size_t i = 0; i < all.size(); ++i)
        if (std::fabs(all[i]) > 0.5f)
            positions.push_back(static_cast<long>(i));
    px_room_destroy(room);
    return positions;
}

// 12 blocks give 1536 samples. A third impulse would land at 1408 + 200 = 1608, past the end, so
// only two positions are expected.
TEST(RoomPath, DelayMovesToItsNewValueWithin1MsAndIsClampedTo24000)
{
    // Impulses enter at 3*128, 7*128, ... long after the 48-sample glide.
    EXPECT_EQ(roomImpulsePositions(100, 200, 12), (std::vector<long>{384 + 200, 896 + 200}));
    // A delay of 30000 is clamped to 24000. 200 blocks give 25600 samples, enough to hold 384 +
    // 24000 = 24384.
    const auto clamped = roomImpulsePositions(0, 30000, 200);
    ASSERT_FALSE(clamped.empty());
    EXPECT_EQ(clamped.front(), 384 + 24000);
}

}  // namespace
