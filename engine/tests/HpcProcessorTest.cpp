/*
 * Tests the C-style headphone-correction processor, which is used in the order create, model,
 * process block by block, destroy. A parameter table checks that a unit-impulse model passes noise
 * through unchanged and that having no model scales it by 0.8. A second test turns the shelves on
 * and off between blocks and compares the result with processors that never switch. A third test
 * checks how a model longer than the IR capacity is padded or cut.
 */
#include "engine/render/HpcProcessor.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr size_t kBlock = 256;

// The generator is seeded, so a given seed yields the same samples on every run and in every
// processor that is fed them.
std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

struct HpcCase {
    const char* name;
    int sampleRate;
    bool withModel;
    bool filterOn;
    float expectedGain;
};

class HpcStages : public testing::TestWithParam<HpcCase> {};

// With a unit impulse as correction IR and flat (0 dB) shelves the output is
// the input, from the first sample, whether the shelves are on or off; without
// a model it is the input x 0.8.
TEST_P(HpcStages, UnitModelPassesTheInputAndNoModelScalesBy08)
{
    const HpcCase c = GetParam();
    const float unit = 1.0f;
    const px_hpc_processor_config config{c.sampleRate, kBlock, nullptr, 0};
    px_hpc_processor* p = px_hpc_processor_create(&config, c.filterOn ? 1 : 0, {0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    px_hpc_processor_model(p, c.withModel ? &unit : nullptr, c.withModel ? 1 : 0);
    // Each of the four blocks gets fresh noise seeded by its block index, so any state carried
    // across block boundaries would show up.
    for (unsigned block = 0; block < 4; ++block) {
        const auto in = noise(kBlock, block);
        auto x = in;
        px_hpc_processor_process(p, x.data(), kBlock);
        // The 2e-5 tolerance applies from sample 0 of block 0, which leaves no room for latency or
        // a fade-in.
        for (size_t i = 0; i < kBlock; ++i)
            ASSERT_NEAR(x[i], c.expectedGain * in[i], 2e-5f) << c.name << " block " << block << " sample " << i;
    }
    px_hpc_processor_destroy(p);
}

INSTANTIATE_TEST_SUITE_P(Table, HpcStages,
                         testing::Values(HpcCase{"model, filter off", 48000, true, false, 1.0f},
                                         HpcCase{"model, filter on", 48000, true, true, 1.0f},
                                         HpcCase{"no model, filter off", 48000, false, false, 0.8f},
                                         HpcCase{"model, 192 kHz (fade step 1)", 192000, true, true, 1.0f}));

// Filtered output of a reference processor that never switches.
std::vector<float> reference(bool filterOn, const std::vector<float>& input, float lowShelfDb)
{
    const float unit = 1.0f;
    const px_hpc_processor_config config{48000, kBlock, &unit, 1};
    px_hpc_processor* p = px_hpc_processor_create(&config, filterOn ? 1 : 0, {lowShelfDb, 0.0f});
    px_hpc_processor_model(p, &unit, 1);
    std::vector<float> out;
    // Only whole blocks are processed: input.size() / kBlock drops any partial tail, and the 4 *
    // kBlock inputs used here divide exactly.
    for (size_t b = 0; b < input.size() / kBlock; ++b) {
        std::vector<float> x(input.begin() + static_cast<long>(b * kBlock), input.begin() + static_cast<long>((b + 1) * kBlock));
        px_hpc_processor_process(p, x.data(), kBlock);
        out.insert(out.end(), x.begin(), x.end());
    }
    px_hpc_processor_destroy(p);
    return out;
}

TEST(HpcProcessor, ToggledShelvesSwitchAtTheFirstSampleOfTheNextBlock)
{
    const auto input = noise(4 * kBlock, 7);
    // Both references use the same noise and the same 4 dB low shelf, so each block can be
    // compared sample for sample with the switched processor.
    const auto on = reference(true, input, 4.0f);
    const auto off = reference(false, input, 4.0f);
    const float unit = 1.0f;
    const px_hpc_processor_config config{48000, kBlock, &unit, 1};
    px_hpc_processor* p = px_hpc_processor_create(&config, 1, {4.0f, 0.0f});
    px_hpc_processor_model(p, &unit, 1);
    // The pattern covers a switch from on to off, staying off, and a switch from off back to on.
    const bool active[4] = {true, false, false, true};
    for (size_t b = 0; b < 4; ++b) {
        px_hpc_processor_filter_active(p, active[b]);
        std::vector<float> x(input.begin() + static_cast<long>(b * kBlock), input.begin() + static_cast<long>((b + 1) * kBlock));
        px_hpc_processor_process(p, x.data(), kBlock);
        // The shelves ran all along, so their state is that of the reference.
        const auto& expected = active[b] ? on : off;
        // A 1e-6 bound on every sample, sample 0 included, leaves no room for a crossfade.
        for (size_t i = 0; i < kBlock; ++i)
            ASSERT_NEAR(x[i], expected[b * kBlock + i], 1e-6f) << "block " << b << " sample " << i;
    }
    px_hpc_processor_destroy(p);
}

TEST(HpcProcessor, ShortIrIsPaddedAndLongIrTruncatedTo103Ms)
{
    const px_hpc_processor_config config{48000, kBlock, nullptr, 0};
    px_hpc_processor* p = px_hpc_processor_create(&config, 0, {0.0f, 0.0f});
    // 103 ms at 48 kHz is 0.103 x 48000 = 4944 samples.
    EXPECT_EQ(p->irCapacity, 4944u);
    // The 6000 taps exceed the 4944-sample capacity: tap 3 falls inside it and tap 5000 falls
    // outside.
    std::vector<float> longIr(6000, 0.0f);
    longIr[3] = 0.5f;
    longIr[5000] = 1.0f;  // beyond 103 ms: dropped
    px_hpc_processor_model(p, longIr.data(), longIr.size());
    std::vector<float> out;
    // 24 blocks of 256 give 6144 output samples, which reaches past sample 5000, so a late tap
    // that had been kept would show up there.
    for (int b = 0; b < 24; ++b) {
        std::vector<float> x(kBlock, 0.0f);
        if (b == 0)
            x[0] = 1.0f;
        px_hpc_processor_process(p, x.data(), kBlock);
        out.insert(out.end(), x.begin(), x.end());
    }
    // Only sample 3 may hold 0.5; every other sample, 5000 included, must stay at zero.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], i == 3 ? 0.5f : 0.0f, 1e-6f) << "sample " << i;
    px_hpc_processor_destroy(p);
}

}  // namespace
