/*
 * Checks LeveledMatrix, which takes each IR either whole or as a first part and a rest, against
 * one ConvolutionMatrix given the same IRs and input. A table pins where the split lands. Rig
 * drives both matrices block by block and appends their outputs to two recordings. The
 * parameterized test compares those recordings before and after repeated IR changes, and the last
 * test counts heap allocations while processing and changing IRs. setIrs must run before a
 * comparison means anything.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ConvolutionTestSupport.h"
#include "pexa/convolution/LeveledMatrix.h"
#include "tests/support/AllocationCounter.h"

using namespace quolt::pexa::convolution;
using namespace quolt::pexa::convolution::testing;

namespace {

// A split of 0 means no split; Rig::setIrs treats it that way and falls back to the plain setIr.
TEST(LeveledMatrix, SplitsOnlyWhereTwoLevelsNeedFewerProducts)
{
    struct Case {
        int blockSize, capacity;
        Mode mode;
        int split;
    };
    for (const Case c : {Case{64, 3456, Mode::Uniform, 512}, Case{128, 3456, Mode::Uniform, 1024},
                         Case{512, 3456, Mode::Uniform, 0}, Case{128, 17856, Mode::Automatic, 1024},
                         Case{256, 17856, Mode::Automatic, 0}, Case{1024, 17856, Mode::Automatic, 8192},
                         Case{128, 1024, Mode::Automatic, 0}})
        EXPECT_EQ(LeveledMatrix::split(c.blockSize, c.capacity, c.mode), c.split)
            << c.blockSize << " " << c.capacity;
}

struct LevelCase {
    const char* name;
    int blockSize, capacity;
    Mode mode;
    int outputs, firstStep;
    // When true and the split is non-zero, setIrs hands the matrix two PreparedIr parts instead of
    // raw samples.
    bool prepared;
};

// The two levels beside one ConvolutionMatrix, fed the same noise and IRs.
struct Rig {
    static constexpr int kInputs = 3;
    // c is declared before leveled and single because their initializers read it; moving it below
    // them would build both matrices from an uninitialized case.
    LevelCase c;
    LeveledMatrix leveled{c.blockSize, c.capacity, c.mode, 48, kInputs, c.outputs, c.firstStep};
    ConvolutionMatrix single{c.blockSize, c.capacity, c.mode, 48, kInputs, c.outputs};
    // Each inner vector holds one block: inputs one per input channel, a and b one per output for
    // leveled and single. in, outA and outB point into them, so none may be resized after
    // construction.
    std::vector<std::vector<float>> inputs, a, b;
    std::vector<const float*> in;
    std::vector<float*> outA, outB;
    std::vector<float> leveledOutput, singleOutput;
    // Incremented before every IR and noise draw, so each setIrs and block call uses new data.
    unsigned seed = 1;

    explicit Rig(LevelCase levelCase) : c(levelCase)
    {
        const auto n = static_cast<std::size_t>(c.blockSize);
        inputs.assign(kInputs, std::vector<float>(n));
        a.assign(static_cast<std::size_t>(c.outputs), std::vector<float>(n));
        // b copies a's shape, so both output sets start as zeroed blocks.
        b = a;
        for (auto& x : inputs)
            in.push_back(x.data());
        for (std::size_t m = 0; m < a.size(); ++m) {
            outA.push_back(a[m].data());
            outB.push_back(b[m].data());
        }
    }

    void setIrs()
    {
        for (int k = 0; k < kInputs; ++k)
            for (int m = 0; m < c.outputs; ++m) {
                // Lengths differ per pair: with capacity 3456, pair k=0, m=0 gets 3456 samples and
                // k=2, m=1 gets 3456 - 10 - 1 = 3445.
                auto ir = decayingNoise(static_cast<std::size_t>(c.capacity - 5 * k - m), ++seed);
                const Channel samples(ir.data(), ir.size());
                single.setIr(k, m, samples);
                const int s = leveled.getSplit();
                if (!c.prepared || s == 0) {
                    leveled.setIr(k, m, samples);
                    continue;
                }
                // The first s samples go to the first level at the block size in Uniform mode; the
                // remaining capacity - s go to the second level at kRatio times the block size in
                // the case's mode.
                const int q = LeveledMatrix::kRatio * c.blockSize;
                auto first = std::make_shared<const PreparedIr>(c.blockSize, s, Mode::Uniform, Channel(ir.data(), static_cast<std::size_t>(s)));
                auto rest = std::make_shared<const PreparedIr>(q, c.capacity - s, c.mode,
                                                               Channel(ir.data() + s, ir.size() - static_cast<std::size_t>(s)));
                // On failure ASSERT_TRUE only leaves setIrs; the calling test keeps running but is
                // already marked failed.
                ASSERT_TRUE(leveled.setIr(k, m, first, rest));
            }
    }

    void block()
    {
        for (auto& x : inputs) {
            const auto v = noise(x.size(), ++seed);
            std::copy(v.begin(), v.end(), x.begin());
        }
        leveled.process(in.data(), outA.data());
        single.process(in.data(), outB.data());
        for (std::size_t m = 0; m < a.size(); ++m) {
            // Appends block by block and, within a block, output by output, so block j starts at j
            // * blockSize * outputs in both recordings.
            leveledOutput.insert(leveledOutput.end(), a[m].begin(), a[m].end());
            singleOutput.insert(singleOutput.end(), b[m].begin(), b[m].end());
        }
    }

    double difference(std::size_t fromBlock) const
    {
        // Example: blockSize 64 with 2 outputs and fromBlock 10 skips 1280 samples.
        const auto at = static_cast<long>(fromBlock * static_cast<std::size_t>(c.blockSize * c.outputs));
        const std::vector<float> y(leveledOutput.begin() + at, leveledOutput.end());
        // The reference is widened to double for relativeError.
        const std::vector<double> ref(singleOutput.begin() + at, singleOutput.end());
        return relativeError(y, ref);
    }
};

constexpr double kEqual = 1e-5; // -100 dB re peak

class LeveledMatrixSum : public ::testing::TestWithParam<LevelCase> {};

// Equal to one level from the first sample on; after IRs change (several at once and in turn),
// equal again once the second level and the tails have taken them.
TEST_P(LeveledMatrixSum, EqualsOneLevelStillAndOnceNewIrsHaveSettled)
{
    Rig rig(GetParam());
    // Each instantiated case must give a non-zero split, so both levels take part.
    ASSERT_NE(rig.leveled.getSplit(), 0);
    rig.setIrs();
    for (int b = 0; b < 120; ++b)
        rig.block();
    EXPECT_LT(rig.difference(0), kEqual);
    // IRs change at b = 3, 10, 17, ... 59, nine times, seven blocks apart.
    for (int b = 0; b < 60; ++b) {
        if (b % 7 == 3)
            rig.setIrs();
        rig.block();
    }
    // Counts the blocks recorded so far, 120 + 60 = 180.
    const std::size_t settled = rig.leveledOutput.size() / static_cast<std::size_t>(GetParam().blockSize * GetParam().outputs);
    for (int b = 0; b < 3 * 32 * LeveledMatrix::kRatio + 40; ++b)
        rig.block();
    // Only the last 40 blocks are compared; the 3 * 32 * kRatio blocks before them are left for
    // the new IRs to settle.
    EXPECT_LT(rig.difference(settled + 3 * 32 * LeveledMatrix::kRatio), kEqual);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LeveledMatrixSum,
    ::testing::Values(LevelCase{"DirectAt64", 64, 3456, Mode::Uniform, 1, 2, false},
                      LevelCase{"DirectAt128Prepared", 128, 3456, Mode::Uniform, 1, 0, true},
                      LevelCase{"RoomAt64", 64, 17856, Mode::Automatic, 2, 1, false},
                      LevelCase{"RoomAt128Prepared", 128, 17856, Mode::Automatic, 2, 0, true}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST(LeveledMatrix, ProcessAndIrChangesDoNotAllocate)
{
    Rig rig(LevelCase{"", 64, 17856, Mode::Automatic, 2, 1, false});
    rig.setIrs();
    std::vector<float> ir = decayingNoise(17856, 9);
    // ir is built before the counter exists, so its own allocation is outside the count. setIr
    // then runs on every fifth block, 13 times, cycling input b % 3 and output b % 2.
    quolt::mirova::test::CountAllocations counter;
    for (int b = 0; b < 64; ++b) {
        if (b % 5 == 0)
            rig.leveled.setIr(b % Rig::kInputs, b % 2, Channel(ir.data(), ir.size()));
        rig.leveled.process(rig.in.data(), rig.outA.data());
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
