#include "engine/render/Channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr size_t kBlock = 128;

TEST(SoloMute, EnabledChannelsFollowSoloThenMute)
{
    px_solo_mute_manager* m = px_solo_mute_manager_create(6);
    auto enabled = [&] {
        std::vector<bool> e;
        for (size_t i = 0; i < 6; ++i)
            e.push_back(px_solo_mute_manager_is_channel_enabled(m, i));
        return e;
    };
    px_solo_mute_manager_set_mute(m, 2, true);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, true, true, true}));
    px_solo_mute_manager_set_solo(m, 1, true);
    px_solo_mute_manager_set_solo(m, 3, true);
    px_solo_mute_manager_set_solo(m, 3, true);  // counted once
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false, true, false, false}));
    px_solo_mute_manager_set_mute(m, 1, true);  // soloed and muted: still enabled
    EXPECT_TRUE(px_solo_mute_manager_is_channel_enabled(m, 1));
    px_solo_mute_manager_set_solo(m, 1, false);
    px_solo_mute_manager_set_solo(m, 3, false);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true, true, true}));
    px_solo_mute_manager_set_solo(m, 6, true);  // out of range
    EXPECT_EQ(m->soloCount, 0);
    EXPECT_FALSE(px_solo_mute_manager_is_channel_enabled(m, 6));
    px_solo_mute_manager_destroy(m);
}

struct ItdCase {
    int rate;
    float itd;
    float scalePercent;
    float left;
    float right;
};

class ItdTargets : public testing::TestWithParam<ItdCase> {};

TEST_P(ItdTargets, DelaysScaleTheInterauralDifferenceAroundTheBase)
{
    const ItdCase c = GetParam();
    px_itd_scaler* s = px_itd_scaler_create(c.rate, kBlock);
    px_itd_scaler_itd_scale_factor(s, c.scalePercent);
    px_itd_scaler_itd_in_samples(s, c.itd);
    EXPECT_EQ(px_itd_scaler_left_target(s), c.left);
    EXPECT_EQ(px_itd_scaler_right_target(s), c.right);
    px_itd_scaler_destroy(s);
}

INSTANTIATE_TEST_SUITE_P(Table, ItdTargets,
                         testing::Values(ItdCase{48000, 10, 130, 11, 14}, ItdCase{48000, -10, 130, 14, 17},
                                         ItdCase{48000, 10, 100, 14, 14}, ItdCase{48000, 0, 130, 14, 14},
                                         ItdCase{44100, 10, 130, 10, 13}, ItdCase{96000, -10, 50, 27, 22}));

// An impulse after the ramps have settled comes out of each ear delayed by its target.
TEST(ItdScaler, DelaysStartAt30AndGlideToTheTargetsWithin1Ms)
{
    px_itd_scaler* s = px_itd_scaler_create(kRate, kBlock);
    px_itd_scaler_itd_scale_factor(s, 130);
    px_itd_scaler_itd_in_samples(s, 10);
    std::vector<float> l(kBlock), r(kBlock), room(kBlock);
    auto impulseBlock = [&](size_t at) {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        std::fill(room.begin(), room.end(), 0.0f);
        l[at] = r[at] = room[at] = 1.0f;
        px_itd_scaler_process(s, l.data(), r.data(), room.data(), kBlock);
    };
    // During the glide the room input keeps the base delay; the direct inputs are in between.
    impulseBlock(0);
    EXPECT_EQ(room[14], 1.0f);
    impulseBlock(60);
    EXPECT_EQ(l[71], 1.0f);
    EXPECT_EQ(r[74], 1.0f);
    EXPECT_EQ(room[74], 1.0f);
    px_itd_scaler_destroy(s);
}

TEST(BaseChannel, KindSelectsTheChannelType)
{
    px_base_channel* full = px_base_channel_create(kRate, kBlock, 0);
    px_base_channel* lfe = px_base_channel_create(kRate, kBlock, 1);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(lfe, nullptr);
    EXPECT_EQ(full->isLfe, 0);
    EXPECT_EQ(lfe->isLfe, 1);
    EXPECT_EQ(px_base_channel_create(kRate, kBlock, 2), nullptr);
    px_base_channel_destroy(full);
    px_base_channel_destroy(lfe);
    px_base_channel_destroy(nullptr);
}

// Runs a constant input through an LFE channel with unit-impulse direct IRs
// and no room IR; returns the last output sample (left).
float lfeSteadyOutput(bool boosted)
{
    px_lfe_channel* c = px_lfe_channel_create(kRate, kBlock);
    const std::vector<float> unit{1.0f};
    px_lfe_channel_update_direct_ir(c, {unit.data(), unit.data()}, 1);
    px_lfe_channel_boosted(c, boosted);
    std::vector<float> in(kBlock), l(kBlock), r(kBlock);
    for (int block = 0; block < 100; ++block) {
        std::fill(in.begin(), in.end(), 1.0f);
        px_lfe_channel_process(c, in.data(), {l.data(), r.data()}, kBlock);
    }
    EXPECT_FLOAT_EQ(l.back(), r.back());
    px_lfe_channel_destroy(c);
    return l.back();
}

TEST(LfeChannel, LevelIntoTheLowPassIsPlus5DbOrPlus15DbBoosted)
{
    // DC gain of the fixed low-pass.
    const double dc = (0.0041424 + 0.00828479 + 0.0041424) / (1.0 - 1.92023 + 0.936799);
    EXPECT_NEAR(lfeSteadyOutput(false), 1.77828 * dc, 1e-3);
    EXPECT_NEAR(lfeSteadyOutput(true), 1.77828 * 3.16228 * dc, 3e-3);
}

TEST(ChannelBank, LfeChannelSitsAtItsIndex)
{
    px_channels* with = px_channels_create_with_lfe(kRate, kBlock, 8, 3);
    px_channels* without = px_channels_create_without_lfe(kRate, kBlock, 7);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(with->channels[i]->isLfe, i == 3 ? 1 : 0);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(without->channels[i]->isLfe, 0);
    EXPECT_FALSE(without->hasLfe);
    px_channels_lfe_boosted(without, true);  // no LFE: nothing happens
    px_channels_destroy(with);
    px_channels_destroy(without);
}

// Bank of two channels with unit-impulse direct IRs: the output is the sum of
// the enabled channels, fading over 200 ms.
TEST(ChannelBank, SoloAndMuteFadeChannelsInAndOut)
{
    px_channels* bank = px_channels_create_without_lfe(kRate, kBlock, 2);
    const std::vector<float> unit{1.0f};
    for (size_t i = 0; i < 2; ++i)
        px_channels_update_direct_ir(bank, i, {unit.data(), unit.data()}, 1);
    std::vector<float> a(kBlock), b(kBlock), l(kBlock), r(kBlock);
    float* in[2] = {a.data(), b.data()};
    auto run = [&](int blocks) {
        for (int k = 0; k < blocks; ++k) {
            std::fill(a.begin(), a.end(), 1.0f);
            std::fill(b.begin(), b.end(), 2.0f);
            px_channels_process(bank, in, {l.data(), r.data()}, kBlock);
        }
        return l.back();
    };
    EXPECT_NEAR(run(20), 3.0f, 1e-4f);
    px_channels_channel_set_solo(bank, 1, true);
    EXPECT_NEAR(run(80), 2.0f, 1e-4f);  // 200 ms = 75 blocks of 128
    px_channels_channel_set_mute(bank, 1, true);  // soloed and muted: still heard
    EXPECT_NEAR(run(80), 2.0f, 1e-4f);
    px_channels_channel_set_solo(bank, 1, false);
    EXPECT_NEAR(run(80), 1.0f, 1e-4f);
    px_channels_destroy(bank);
}

}  // namespace
