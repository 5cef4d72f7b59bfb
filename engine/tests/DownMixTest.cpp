/*
 * Checks the down-mix in two forms: a single channel built from one azimuth, which pans a mono
 * input onto left and right with fixed gains, and a bank built from a loudspeaker layout, which
 * sums every input into one stereo pair scaled by 0.435. Each test follows the same order: create,
 * check the result isn't null, process, then destroy.
 */
#include "engine/render/DownMix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One azimuth and the left and right gains expected for a unit input sample.
struct GainCase {
    int azimuth;
    float left;
    float right;
};

class DownMixGains : public testing::TestWithParam<GainCase> {};

TEST_P(DownMixGains, PanByAzimuth)
{
    px_down_mix_channel* channel = px_down_mix_channel_create(GetParam().azimuth);
    ASSERT_NE(channel, nullptr);
    // The second sample, -2, shows the gain is linear: the left output must be -2 times the left
    // gain.
    const float in[2] = {1.0f, -2.0f};
    float l[2], r[2];
    px_down_mix_channel_process(channel, in, {l, r}, 2);
    EXPECT_EQ(l[0], GetParam().left);
    EXPECT_EQ(r[0], GetParam().right);
    EXPECT_EQ(l[1], -2.0f * GetParam().left);
    px_down_mix_channel_destroy(channel);
}

// Per the table, -30 is hard left, 30 is hard right and 0 is centred at 0.707 on each side; -110
// and -180 go left only and 45 and 180 go right only, each at 0.707.
INSTANTIATE_TEST_SUITE_P(Table, DownMixGains,
                         testing::Values(GainCase{-30, 1.0f, 0.0f}, GainCase{0, 0.707f, 0.707f},
                                         GainCase{30, 0.0f, 1.0f}, GainCase{-110, 0.707f, 0.0f},
                                         GainCase{45, 0.0f, 0.707f}, GainCase{180, 0.0f, 0.707f},
                                         GainCase{-180, 0.707f, 0.0f}));

// 7.1.4 in the default channel order: L, R, C, LFE, LS, RS, LTF, RTF, LTR, RTR, LRS, RRS.
TEST(DownMix, SumsEveryLoudspeakerAndScalesBy0435)
{
    const std::vector<PbrirSpeaker> speakers{{-30, 0}, {30, 0},   {0, 0},     {0, 0},    {-90, 0},  {90, 0},
                                             {-45, 45}, {45, 45}, {-135, 45}, {135, 45}, {-135, 0}, {135, 0}};
    px_down_mix_channels* bank = px_down_mix_channels_create(4, speakers.data(), speakers.size());
    ASSERT_NE(bank, nullptr);
    std::vector<std::vector<float>> inputs(speakers.size(), std::vector<float>(4, 0.0f));
    std::vector<const float*> pointers;
    for (auto& in : inputs)
        pointers.push_back(in.data());
    // Each loudspeaker gets its unit sample at a different index, so output sample n shows only
    // that loudspeaker's contribution.
    inputs[0][0] = 1.0f;  // L only
    inputs[2][1] = 1.0f;  // C only
    inputs[3][2] = 1.0f;  // LFE only: like the centre
    inputs[9][3] = 1.0f;  // RTF... index 9 is RTR: right side only
    // The outputs are prefilled with 9, so a passing result shows process overwrites them rather
    // than adding to them.
    std::vector<float> l(4, 9.0f), r(4, 9.0f);
    px_down_mix_channels_process(bank, pointers.data(), {l.data(), r.data()}, 4);
    EXPECT_FLOAT_EQ(l[0], 0.435f);
    EXPECT_FLOAT_EQ(r[0], 0.0f);
    // 0.435 × 0.707 = 0.307545, so the centre reaches both ears at 0.707 before the bank scale.
    EXPECT_NEAR(l[1], 0.3075f, 1e-4f);
    EXPECT_FLOAT_EQ(l[1], r[1]);
    EXPECT_FLOAT_EQ(l[2], 0.435f * 0.707f);
    EXPECT_FLOAT_EQ(r[2], 0.435f * 0.707f);
    EXPECT_FLOAT_EQ(l[3], 0.0f);
    EXPECT_FLOAT_EQ(r[3], 0.435f * 0.707f);
    px_down_mix_channels_destroy(bank);
}

TEST(DownMix, BankWithoutLoudspeakersIsSilent)
{
    // A null layout with count 0 still yields a bank, and processing it with null inputs zeroes
    // the outputs prefilled with 1.
    px_down_mix_channels* bank = px_down_mix_channels_create(4, nullptr, 0);
    ASSERT_NE(bank, nullptr);
    std::vector<float> l(4, 1.0f), r(4, 1.0f);
    px_down_mix_channels_process(bank, nullptr, {l.data(), r.data()}, 4);
    EXPECT_EQ(l, std::vector<float>(4, 0.0f));
    EXPECT_EQ(r, std::vector<float>(4, 0.0f));
    px_down_mix_channels_destroy(bank);
}

}  // namespace
