#include "engine/render/Channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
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

std::vector<float> decayingNoise(std::mt19937& rng, std::size_t length, float gain)
{
    std::normal_distribution<float> d(0.0f, 1.0f);
    std::vector<float> v(length);
    for (std::size_t i = 0; i < length; ++i)
        v[i] = gain * d(rng) * std::exp(-6.0f * static_cast<float>(i) / static_cast<float>(length));
    return v;
}

// A bank beside the same channels rendering on their own paths, fed the same noise; it
// records the largest difference of their outputs and the peak of the paths'.
struct BankBesidePaths {
    size_t channels;
    px_channels* bank;
    std::vector<px_base_channel*> alone;
    std::mt19937 rng{11};
    std::vector<std::vector<float>> irs;
    std::vector<std::vector<float>> in, copy;
    std::vector<float*> pointers;
    std::vector<float> l = std::vector<float>(kBlock), r = l, sl = l, sr = l, el = l, er = l;
    double peak = 0.0, difference = 0.0;

    BankBesidePaths(size_t channelCount, int lfe)
        : channels(channelCount),
          bank(lfe >= 0 ? px_channels_create_with_lfe(kRate, kBlock, channelCount, lfe)
                        : px_channels_create_without_lfe(kRate, kBlock, channelCount)),
          in(channelCount, std::vector<float>(kBlock)), copy(in)
    {
        for (size_t c = 0; c < channels; ++c)
            alone.push_back(px_base_channel_create(kRate, kBlock, static_cast<int>(c) == lfe ? 1 : 0));
        for (auto& x : in)
            pointers.push_back(x.data());
    }
    ~BankBesidePaths()
    {
        for (auto* c : alone)
            px_base_channel_destroy(c);
        px_channels_destroy(bank);
    }

    // New decaying-noise IRs for every channel, to both.
    void setIrs(size_t directLength, size_t roomLength)
    {
        irs.clear();
        for (size_t c = 0; c < channels; ++c) {
            for (float gain : {0.3f, 0.3f, 0.05f, 0.05f})
                irs.push_back(decayingNoise(rng, gain > 0.1f ? directLength : roomLength, gain));
            const px_ir_pair direct{irs[irs.size() - 4].data(), irs[irs.size() - 3].data()};
            const px_ir_pair room{irs[irs.size() - 2].data(), irs[irs.size() - 1].data()};
            px_channels_update_direct_ir(bank, c, direct, directLength);
            px_channels_update_room_ir(bank, c, room, roomLength);
            px_base_channel_update_direct_ir(alone[c], direct, directLength);
            px_base_channel_update_room_ir(alone[c], room, roomLength);
        }
    }

    void setItd(size_t c, float itd)
    {
        px_channels_channel_set_itd_in_samples(bank, c, itd);
        px_base_channel_itd_in_samples(alone[c], itd);
    }

    // One block; compared unless told otherwise.
    void block(bool compared = true)
    {
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (auto& x : in)
            for (auto& v : x)
                v = noise(rng);
        copy = in;
        px_channels_process(bank, pointers.data(), {l.data(), r.data()}, kBlock);
        std::fill(el.begin(), el.end(), 0.0f);
        std::fill(er.begin(), er.end(), 0.0f);
        for (size_t c = 0; c < channels; ++c) {
            px_base_channel_process(alone[c], copy[c].data(), {sl.data(), sr.data()}, kBlock);
            for (size_t i = 0; i < kBlock; ++i) {
                el[i] += sl[i];
                er[i] += sr[i];
            }
        }
        if (!compared)
            return;
        for (size_t i = 0; i < kBlock; ++i) {
            peak = std::max({peak, std::fabs(double(el[i])), std::fabs(double(er[i]))});
            difference = std::max({difference, std::fabs(double(l[i]) - el[i]), std::fabs(double(r[i]) - er[i])});
        }
    }
};

// The bank convolves its channels' feeds as matrices and shapes the sums once per ear; the
// same channels rendering on their own paths, summed, give the same output: with an LFE,
// ITDs, room-part delays, ambience (both shelves and the room level) and a change of IRs (the
// matrices' tails take new IRs chunk by chunk, the paths' from a second convolver, and their
// second levels a period later: the two agree again three tail cycles of the second level, of
// eight periods of four blocks, after the change).
TEST(ChannelBank, MatrixEqualsTheSumOfChannelsOnTheirOwnPaths)
{
    BankBesidePaths rig(3, 1);
    rig.setIrs(3000, 17000);
    px_channels_ambience(rig.bank, -40);
    for (size_t c = 0; c < rig.channels; ++c) {
        px_base_channel_ambience(rig.alone[c], -40);
        rig.setItd(c, 8.0f * static_cast<float>(c) - 6.0f);
        const float delay = 200.0f + 37.0f * static_cast<float>(c);
        px_channels_channel_set_room_part_delay_in_samples(rig.bank, c, delay);
        px_base_channel_room_part_delay_in_samples(rig.alone[c], delay);
    }
    for (int block = 0; block < 420; ++block) {
        if (block == 200)
            rig.setIrs(3000, 17000);
        rig.block(block < 200 || block >= 200 + 3 * 8 * 4 + 8);
    }
    EXPECT_GT(rig.peak, 0.1);
    // Rounding alone differs by about -100 dB re peak here, from run to run (which transforms
    // FFTW picks depends on the buffers' alignment): the low shelves' poles near the unit circle
    // raise it, and the matrices sum and partition in another order than the paths.
    EXPECT_LT(rig.difference / rig.peak, 3e-5);  // -90 dB
}

// ITD scales away from 100 % need the direct feeds of each ear apart; the bank applies them
// once the single-ear matrices are warm and goes back to one shared matrix at 100 %. Its output
// equals that of the channels on their own paths given the scale the bank applies, block by
// block, throughout: requests that wait, one withdrawn before it was applied, and going back.
TEST(ChannelBank, ItdScaleChangesKeepTheOutputOfChannelsOnTheirOwnPaths)
{
    BankBesidePaths rig(2, -1);
    rig.setIrs(3000, 6000);
    rig.setItd(0, 12.0f);
    rig.setItd(1, -9.0f);
    const std::map<int, int> requests{{20, 150}, {120, 100}, {200, 70}, {205, 100}, {260, 130}, {262, 80}};
    std::set<int> applied;
    for (int block = 0; block < 420; ++block) {
        if (const auto request = requests.find(block); request != requests.end())
            px_channels_itd_scale_factor(rig.bank, request->second);
        const int scale = px_channels_applied_itd_scale_factor(rig.bank);
        applied.insert(scale);
        for (auto* c : rig.alone)
            px_base_channel_itd_scale_factor(c, static_cast<float>(scale));
        rig.block();
    }
    EXPECT_EQ(applied, (std::set<int>{100, 150, 80}));  // 70 and 130 were withdrawn in time
    EXPECT_EQ(px_channels_applied_itd_scale_factor(rig.bank), 80);
    EXPECT_GT(rig.peak, 0.1);
    EXPECT_LT(rig.difference / rig.peak, 1e-5);  // -100 dB
}

}  // namespace
