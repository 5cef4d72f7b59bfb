/*
 * Tests the convolution Manager and its helpers. It checks mode selection in ModeEvaluator, the
 * partition and offset helpers, and Manager output against delayed input or a direct convolution.
 * The Manager cases cover each mode, many block sizes, IRs longer or shorter than the capacity, IR
 * replacement, an idle tail, prepared IRs and heap allocations. The last tests cover factory
 * argument checks. Each Manager comes from makeManager and has its own ConvolutionFactory, so no
 * state is shared between managers.
 */
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ConvolutionTestSupport.h"
#include "pexa/convolution/ConvolutionFactory.h"
#include "pexa/convolution/Manager.h"
#include "pexa/convolution/ModeEvaluator.h"
#include "tests/support/AllocationCounter.h"

using namespace quolt::pexa::convolution;
using namespace quolt::pexa::convolution::testing;

namespace {

std::unique_ptr<Manager> makeManager(int blockSize, int capacity, Mode mode)
{
    // Every call builds a fresh factory, so two managers in one test never share one.
    return std::make_unique<Manager>(blockSize, capacity, mode, std::make_shared<ConvolutionFactory>());
}

} // namespace

TEST(ModeEvaluator, PicksTheModeFromBlockSizeAndIrLength)
{
    struct Case {
        Mode requested;
        int blockSize;
        int length;
        Mode expected;
    };
    // At block size 64 with Automatic, the mode steps up between lengths 1536 and 1537 and between
    // 18432 and 18433. A requested NonUniform32 is stepped down for short IRs, while requested
    // Uniform and NonUniform8 are kept at any length shown.
    const Case cases[] = {
        {Mode::Automatic, 64, 1536, Mode::Uniform},       {Mode::Automatic, 64, 1537, Mode::NonUniform8},
        {Mode::Automatic, 64, 18432, Mode::NonUniform8},  {Mode::Automatic, 64, 18433, Mode::NonUniform32},
        {Mode::Automatic, 256, 48000, Mode::NonUniform8}, {Mode::Automatic, 64, 1024, Mode::Uniform},
        {Mode::NonUniform32, 64, 1024, Mode::Uniform},    {Mode::NonUniform32, 64, 4096, Mode::NonUniform8},
        {Mode::NonUniform32, 64, 4097, Mode::NonUniform32}, {Mode::Uniform, 64, 100000, Mode::Uniform},
        {Mode::NonUniform8, 64, 100000, Mode::NonUniform8}, {Mode::NonUniform8, 64, 1025, Mode::NonUniform8},
    };
    ModeEvaluator evaluator;
    for (const Case& c : cases)
        EXPECT_EQ(evaluator.evaluateMode(c.requested, c.blockSize, c.length), c.expected)
            << "B " << c.blockSize << " L " << c.length << " requested " << static_cast<int>(c.requested);
}

TEST(ConvolutionHelpers, PartitionCountsPhasesAndOffsets)
{
    // Counts round up to whole partitions: 64 samples need 1 partition of 64 and 65 need 2. Zero
    // or negative lengths give 0.
    EXPECT_EQ(calculateNumPartitions(64, 0), 0);
    EXPECT_EQ(calculateNumPartitions(64, -3), 0);
    EXPECT_EQ(calculateNumPartitions(64, 64), 1);
    EXPECT_EQ(calculateNumPartitions(64, 65), 2);
    // ringMod always returns a value in 0 ... 7 for modulus 8, so -1 and -9 both map to 7.
    EXPECT_EQ(ringMod(-1, 8), 7);
    EXPECT_EQ(ringMod(-9, 8), 7);
    EXPECT_EQ(ringMod(9, 8), 1);
    EXPECT_EQ(getNumNonUniformPhases(4, false), 8);
    EXPECT_EQ(getNumNonUniformPhases(4, true), 32);
    EXPECT_EQ(offset::calculateNumCallbacksDelay(4), 8);
    // For B = 64 these offsets are 1024 = 16 * 64 and 4096 = 64 * 64; the delay test below probes
    // samples on both sides of 16 * B and 64 * B.
    EXPECT_EQ(offset::calculateNonUniform8FirOffset(64), 1024);
    EXPECT_EQ(offset::calculateNonUniform32FirOffset(64), 4096);
}

// An impulse at d returns the input delayed by d, from the first call, with d in the head, at
// the start of the tail and at the last sample of the capacity.
TEST(Manager, DelayedImpulseDelaysTheInputInEveryMode)
{
    struct Case {
        Mode mode;
        int blockSize;
        int capacity;
        std::vector<int> delays;
    };
    const Case cases[] = {
        {Mode::Uniform, 64, 1000, {0, 3, 64, 999}},
        {Mode::NonUniform8, 64, 3000, {0, 5, 16 * 64 - 1, 16 * 64, 16 * 64 + 5, 2999}},
        {Mode::NonUniform32, 64, 9000, {0, 64 * 64 - 1, 64 * 64 + 5, 8999}},
        {Mode::NonUniform8, 1, 100, {0, 16, 21, 99}},
        {Mode::NonUniform32, 4, 700, {0, 255, 256, 261, 699}},
        {Mode::NonUniform8, 512, 20000, {0, 8192 + 5, 19999}},
    };
    for (const Case& c : cases) {
        const std::size_t b = static_cast<std::size_t>(c.blockSize);
        // Rounds up to a whole number of blocks at least 8 * 32 blocks past the capacity. Example:
        // capacity 1000 with B 64 gives (17384 / 64 + 1) * 64 = 272 * 64 = 17408.
        const std::size_t length = ((c.capacity + 8 * 32 * b) / b + 1) * b;
        const auto x = noise(length, 1);
        for (int d : c.delays) {
            auto manager = makeManager(c.blockSize, c.capacity, c.mode);
            // The requested mode must be kept, so each case really exercises that mode rather than
            // a stepped-down one.
            ASSERT_EQ(manager->getMode(), c.mode);
            auto ir = impulseAt(d + 1, d);
            manager->setIr(Channel(ir.data(), ir.size()));
            const auto y = runBlocks(*manager, x, b);
            for (std::size_t i = 0; i < length; ++i) {
                // Before sample d the output must be silent; from d on it equals the input shifted
                // by d.
                const float expected = i >= static_cast<std::size_t>(d) ? x[i - d] : 0.0f;
                ASSERT_NEAR(y[i], expected, 2e-5f) << "mode " << static_cast<int>(c.mode) << " B " << b << " d " << d
                                                   << " sample " << i;
            }
        }
    }
}

// Random IRs filling the capacity around every mode boundary, against double precision.
TEST(Manager, RandomIrsMatchDirectConvolutionAroundModeBoundaries)
{
    const int b = 64;
    // Capacities on both sides of the two Automatic boundaries from the ModeEvaluator test, so
    // each mode change is crossed.
    for (int capacity : {1536, 1537, 18432, 18433}) {
        auto manager = makeManager(b, capacity, Mode::Automatic);
        const auto h = decayingNoise(capacity, capacity);
        manager->setIr(Channel(const_cast<float*>(h.data()), h.size()));
        const auto x = noise(capacity + 2 * 32 * 64 * 2 + 640, 2);
        const auto y = runBlocks(*manager, x, b);
        EXPECT_LT(relativeError(y, directConvolution(x, h)), 2e-6) << "capacity " << capacity;
    }
}

TEST(Manager, EveryPowerOfTwoBlockSizeConvolvesExactly)
{
    for (int b : {1, 2, 4, 8, 16, 32, 128, 256}) {
        for (Mode mode : {Mode::Uniform, Mode::NonUniform8, Mode::NonUniform32}) {
            // 100 * b + 7 is never a multiple of b, so the last partition is only partly filled in
            // every mode.
            const int capacity = 100 * b + 7;
            auto manager = makeManager(b, capacity, mode);
            const auto h = decayingNoise(capacity, b);
            manager->setIr(Channel(const_cast<float*>(h.data()), h.size()));
            const auto x = noise(capacity + 130 * b, 3);
            const auto y = runBlocks(*manager, x, b);
            EXPECT_LT(relativeError(y, directConvolution(x, h)), 2e-6)
                << "B " << b << " mode " << static_cast<int>(mode);
        }
    }
}

TEST(Manager, IrLongerThanTheCapacityIsTruncatedAndShortOnesLeaveTheTailSilent)
{
    const int b = 32, capacity = 2000;
    // 4000 exceeds the capacity and must be cut to 2000; 300 leaves the rest of the capacity
    // empty; 0 gives an empty IR.
    for (std::size_t irLength : {std::size_t{4000}, std::size_t{300}, std::size_t{0}}) {
        auto manager = makeManager(b, capacity, Mode::NonUniform8);
        // Builds at least one sample, then resizes to the exact length, so the zero-length case
        // yields an empty vector.
        auto h = decayingNoise(std::max<std::size_t>(irLength, 1), 9);
        h.resize(irLength);
        manager->setIr(Channel(h.data(), h.size()));
        const auto x = noise(4 * capacity, 4);
        const auto y = runBlocks(*manager, x, b);
        // The reference uses only what the manager may hear: 2000, 300 or 0 samples.
        h.resize(std::min<std::size_t>(irLength, capacity));
        const auto ref = directConvolution(x, h);
        for (std::size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], ref[i], 1e-5) << irLength << " sample " << i;
    }
}

// A new IR replaces the old one completely once the old input has left the partitions.
TEST(Manager, SecondIrReplacesTheFirst)
{
    const int b = 64, capacity = 5000;
    auto manager = makeManager(b, capacity, Mode::NonUniform8);
    auto first = decayingNoise(capacity, 1);
    manager->setIr(Channel(first.data(), first.size()));
    const auto warmUp = noise(64 * 100, 7);
    // Warms the manager up with 6400 samples so the first IR has state to clear before the switch.
    runBlocks(*manager, warmUp, b);
    auto second = decayingNoise(capacity, 2);
    manager->setIr(Channel(second.data(), second.size()));
    // Silence flushes the old input; afterwards only the second IR is heard.
    runBlocks(*manager, std::vector<float>(capacity + 4 * 1024, 0.0f), b);
    const auto x = noise(3 * capacity, 8);
    const auto y = runBlocks(*manager, x, b);
    EXPECT_LT(relativeError(y, directConvolution(x, second)), 2e-6);
}

// A manager whose IR is taken away stops transforming its tail state once that state is all zeros;
// given an IR again it must sound exactly like a manager that ran on with an all-zero IR, in both
// tail modes (a shortcut taken too early would freeze the old IR's in-flight tail).
TEST(Manager, IdleTailResumesLikeOneThatRanWithAZeroIr)
{
    const int b = 64;
    for (const auto& [mode, capacity] : {std::pair{Mode::NonUniform8, 9000}, std::pair{Mode::NonUniform32, 17856}}) {
        auto idle = makeManager(b, capacity, mode);
        auto running = makeManager(b, capacity, mode);
        const auto first = decayingNoise(capacity, 3);
        const auto second = decayingNoise(capacity, 4);
        const std::vector<float> zeros(capacity, 0.0f);
        // Sets both managers' IRs, feeds them the same noise and compares sample by sample with a
        // tolerance relative to the expected value. seed also labels the stage in failure
        // messages.
        auto both = [&](const std::vector<float>& idleIr, const std::vector<float>& runningIr, std::size_t samples,
                        unsigned seed) {
            idle->setIr(Channel(const_cast<float*>(idleIr.data()), idleIr.size()));
            running->setIr(Channel(const_cast<float*>(runningIr.data()), runningIr.size()));
            const auto x = noise(samples, seed);
            const auto expected = runBlocks(*running, x, b);
            const auto actual = runBlocks(*idle, x, b);
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(actual[i], expected[i], 1e-6f * (1.0f + std::abs(expected[i])))
                    << "mode " << int(mode) << " stage " << seed << " sample " << i;
        };
        both(first, first, b * 37 * 3, 1); // ends mid-cycle
        // The idle manager gets an empty IR while the running one gets capacity zeros; 64 * 32 *
        // 12 + 5 * 64 = 24896 samples.
        both(std::vector<float>(), zeros, b * 32 * 12 + 5 * b, 2); // many cycles without partitions
        // Same IR on both again over 2 * capacity samples, where any tail state kept from the
        // first IR would show.
        both(second, second, 2 * capacity, 3);
    }
}

TEST(Manager, ProcessAndSetIrDoNotAllocate)
{
    const int b = 64, capacity = 20000;
    for (Mode mode : {Mode::Uniform, Mode::NonUniform8, Mode::NonUniform32}) {
        auto manager = makeManager(b, capacity, mode);
        auto h = decayingNoise(capacity, 1);
        std::vector<float> in(b, 0.5f), out(b);
        // setIr and all 100 process calls run inside the counted region; h and the buffers are
        // allocated before it.
        const auto allocations = quolt::mirova::test::countAllocations([&] {
            manager->setIr(Channel(h.data(), h.size()));
            for (int i = 0; i < 100; ++i)
                manager->process(Channel(in.data(), b), Channel(out.data(), b));
        });
        EXPECT_EQ(allocations, 0u) << static_cast<int>(mode);
    }
}

TEST(Manager, PreparedIrGivesTheSameOutputAsTransformingTheSamples)
{
    const int b = 64;
    for (int capacity : {1000, 3456, 17856}) {
        const auto h = decayingNoise(capacity - 100, 5);
        auto direct = makeManager(b, capacity, Mode::Automatic);
        auto prepared = makeManager(b, capacity, Mode::Automatic);
        direct->setIr(Channel(const_cast<float*>(h.data()), h.size()));
        // Built with the same block size, capacity and mode as the manager, so setIr must accept
        // it.
        const PreparedIr ir(b, capacity, Mode::Automatic, Channel(const_cast<float*>(h.data()), h.size()));
        ASSERT_TRUE(prepared->setIr(ir));
        const auto x = noise(capacity + 8192, 6);
        const auto y1 = runBlocks(*direct, x, b);
        const auto y2 = runBlocks(*prepared, x, b);
        for (std::size_t i = 0; i < y1.size(); ++i)
            ASSERT_NEAR(y1[i], y2[i], 1e-6f * (1.0f + std::abs(y1[i]))) << capacity << " sample " << i;
        // A capacity one larger than the manager's makes setIr return false instead of taking the
        // IR.
        const PreparedIr other(b, capacity + 1, Mode::Automatic, Channel(const_cast<float*>(h.data()), h.size()));
        EXPECT_FALSE(prepared->setIr(other));
    }
}

TEST(UniformConvolver, RejectsAnEmptyFirSize)
{
    ConvolutionFactory factory;
    EXPECT_THROW(factory.createUniformConvolver(64, 0), std::invalid_argument);
}

TEST(UniformConvolver, InPlaceProcessingAndPartitionLimit)
{
    ConvolutionFactory factory;
    const int b = 16;
    // The third argument limits the convolver to 2 partitions of b, so only the first 2 * b IR
    // samples shape the output.
    auto limited = factory.createUniformConvolver(b, 10 * b, 2); // only the first 2*B IR samples count
    const auto h = decayingNoise(10 * b, 3);
    limited->setIr(Channel(const_cast<float*>(h.data()), h.size()), 0);
    const auto x = noise(40 * b, 4);
    std::vector<float> y(x);
    // Each block is overwritten with its own output, so y ends up holding the convolved signal.
    for (std::size_t start = 0; start < y.size(); start += b)
        limited->process(Channel(y.data() + start, b));
    const auto ref = directConvolution(x, std::vector<float>(h.begin(), h.begin() + 2 * b));
    EXPECT_LT(relativeError(y, ref), 2e-6);
}

TEST(CoupledConvolutionFactory, RejectsOtherBlockSizesAndPartitionLimits)
{
    // Block size 64 and a partition limit of 8, as the throws below show.
    CoupledConvolutionFactory limited(64, 2, 8);
    EXPECT_THROW(limited.createUniformConvolver(128, 1000), quolt::pexa::BufferSizeMismatch);
    EXPECT_THROW(limited.createNonUniform8Convolver(32, 1000), quolt::pexa::BufferSizeMismatch);
    EXPECT_THROW(limited.createNonUniform32Convolver(128, 1000), quolt::pexa::BufferSizeMismatch);
    // Any explicit partition limit other than 8 is rejected, while 8 or none passes.
    EXPECT_THROW(limited.createUniformConvolver(64, 1000, 4), quolt::pexa::MaxPartitionsMismatch);
    EXPECT_NO_THROW(limited.createUniformConvolver(64, 1000, 8));
    EXPECT_NO_THROW(limited.createUniformConvolver(64, 1000));
    CoupledConvolutionFactory unlimited(64, 2);
    // A factory built without a limit accepts any partition limit.
    EXPECT_NO_THROW(unlimited.createUniformConvolver(64, 1000, 4));
    EXPECT_THROW(limited.createUniformConvolver(64, 1000, 3), quolt::pexa::MaxPartitionsMismatch);
}
