/*
 * Tests CrossfadedManager against hand-computed fades and against a pair of plain Managers.
 * Further tests check that prepared-spectrum IRs give the same output as sample IRs and that
 * processing with IR changes does not allocate. The C interface is checked for exact convolution
 * and for rejecting unusable arguments. Most tests use a Fixture that feeds a constant input of
 * ones through a manager with 64-sample blocks and a 100-sample fade. With a one-tap IR of gain g,
 * every output sample then equals the current faded gain.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ConvolutionTestSupport.h"
#include "pexa/convolution/ConvolutionFactory.h"
#include "pexa/convolution/CrossfadedManager.h"
#include "pexa/convolution/px_convolution.h"
#include "tests/support/AllocationCounter.h"

using namespace quolt::pexa::convolution;
using namespace quolt::pexa::convolution::testing;

namespace {

constexpr int kBlock = 64;
constexpr int kCapacity = 3456; // automatic mode: head plus tail

struct Fixture {
    // A fade of 100 samples rounds up to two whole blocks, 128 samples, as the fade-length test
    // checks.
    CrossfadedManager manager{kBlock, kCapacity, Mode::Automatic, 100};
    std::vector<float> ones = std::vector<float>(kBlock, 1.0f);
    std::vector<float> out = std::vector<float>(kBlock, 0.0f);

    void setGain(float gain)
    {
        // A single tap at index 0 scales the input by gain, so an input of ones comes out as gain.
        auto ir = impulseAt(1, 0, gain);
        manager.setIr(Channel(ir.data(), ir.size()));
    }

    const std::vector<float>& block()
    {
        manager.process(Channel(ones.data(), kBlock), Channel(out.data(), kBlock));
        return out;
    }
};

// Output for a constant input of 1 while fading from gain a to gain b, at fade sample i.
float faded(float a, float b, int i)
{
    // The step of 1/100 is subtracted once per sample in double. For example, i = 50 gives v = 0.5
    // and an output of 0.5a + 0.5b.
    double v = 1.0;
    for (int k = 0; k < i && k < 100; ++k)
        v -= 1.0 / 100;
    // From sample 100 to the end of the 128-sample fade, the output is already fully b.
    const float fadeOut = i < 100 ? static_cast<float>(v) : 0.0f;
    const float fadeIn = i < 100 ? static_cast<float>(1.0 - v) : 1.0f;
    return fadeIn * b + fadeOut * a;
}

} // namespace

TEST(CrossfadedManager, FirstIrIsHeardAtOnceWithoutFade)
{
    Fixture f;
    EXPECT_EQ(f.block()[0], 0.0f); // no IR yet: silence
    f.setGain(0.5f);
    const auto y = f.block();
    // The first IR has nothing to fade from, so all 64 samples already carry 0.5.
    for (float v : y)
        ASSERT_FLOAT_EQ(v, 0.5f);
    EXPECT_FALSE(f.manager.isFading());
}

TEST(CrossfadedManager, NewIrFadesInOverWholeBlocks)
{
    Fixture f;
    EXPECT_EQ(f.manager.getFadeLength(), 128); // 64 * ceil(100 / 64)
    f.setGain(1.0f);
    f.block();
    f.setGain(0.5f);
    // Two blocks of 64 cover the 128-sample fade, and the expected value is indexed across both
    // blocks.
    for (int blockIndex = 0; blockIndex < 2; ++blockIndex) {
        const auto y = f.block();
        for (int i = 0; i < kBlock; ++i)
            ASSERT_NEAR(y[i], faded(1.0f, 0.5f, blockIndex * kBlock + i), 1e-6f) << blockIndex * kBlock + i;
    }
    EXPECT_FALSE(f.manager.isFading());
    for (float v : f.block())
        ASSERT_NEAR(v, 0.5f, 1e-6f);
}

TEST(CrossfadedManager, IrArrivingDuringAFadeWaitsForItsEnd)
{
    Fixture f;
    f.setGain(1.0f);
    f.block();
    f.setGain(0.5f);
    f.block(); // first half of the fade to 0.5
    // Arrives halfway through the fade to 0.5, so it must wait until that fade ends.
    f.setGain(0.25f);
    auto y = f.block(); // second half, still towards 0.5
    for (int i = 0; i < kBlock; ++i)
        ASSERT_NEAR(y[i], faded(1.0f, 0.5f, kBlock + i), 1e-6f) << i;
    // Only then does a fresh two-block fade from 0.5 to 0.25 begin.
    for (int blockIndex = 0; blockIndex < 2; ++blockIndex) {
        y = f.block();
        for (int i = 0; i < kBlock; ++i)
            ASSERT_NEAR(y[i], faded(0.5f, 0.25f, blockIndex * kBlock + i), 1e-6f) << blockIndex * kBlock + i;
    }
    for (float v : f.block())
        ASSERT_NEAR(v, 0.25f, 1e-6f);
}

TEST(CrossfadedManager, LaterSetIrReplacesAPendingOne)
{
    Fixture f;
    f.setGain(1.0f);
    // Nothing has been processed yet, so the second IR replaces the first and is heard at once,
    // with no fade.
    f.setGain(0.75f);
    for (float v : f.block())
        ASSERT_FLOAT_EQ(v, 0.75f);
}

// Outside fades the idle manager only advances, and the pair shares its input transforms and
// delay lines; the result must equal two independent managers that both process every block,
// over IR changes with long tails.
TEST(CrossfadedManager, MatchesAPairOfFullyProcessingManagers)
{
    // The fade equals one block of 64, so each change fades within a single block, and 17856
    // samples give long tails.
    const int b = 64, capacity = 17856, fade = 64;
    CrossfadedManager crossfaded(b, capacity, Mode::Automatic, fade);
    Manager managers[2] = {Manager(b, capacity, Mode::Automatic, std::make_shared<ConvolutionFactory>()),
                           Manager(b, capacity, Mode::Automatic, std::make_shared<ConvolutionFactory>())};
    // Starting at 1 makes the first change load managers[0].
    int current = 1;
    bool hasIr = false;
    int fadeLeft = 0;
    std::vector<float> a(b), c(b), expected(b), actual(b);
    const auto x = noise(b * 2000, 1);
    for (int blockIndex = 0; blockIndex < 2000; ++blockIndex) {
        // IRs change at blocks 5, 305, 605 and so on, each far apart enough to outlast any fade.
        if (blockIndex % 300 == 5) {
            auto ir = decayingNoise(capacity, blockIndex);
            crossfaded.setIr(Channel(ir.data(), ir.size()));
            current = 1 - current;
            managers[current].setIr(Channel(ir.data(), ir.size()));
            // The first IR has no predecessor to fade from, while every later IR fades for exactly
            // one block.
            fadeLeft = hasIr ? 1 : 0;
            hasIr = true;
        }
        Channel in(const_cast<float*>(x.data()) + blockIndex * b, b);
        // Both managers process every block, so the idle one keeps its delay line current for the
        // next change.
        managers[1 - current].process(in, Channel(a.data(), b));
        managers[current].process(in, Channel(c.data(), b));
        for (int i = 0; i < b; ++i) {
            // v is the weight of the outgoing manager: 1 at sample 0, falling to 1/64 at sample
            // 63.
            const double v = 1.0 - double(i) / fade;
            expected[i] = fadeLeft > 0 ? float(1.0 - v) * c[i] + float(v) * a[i] : c[i];
        }
        fadeLeft = 0;
        crossfaded.process(in, Channel(actual.data(), b));
        // The tolerance mixes a relative bound with an absolute floor, so samples near zero are
        // not held to an exact match.
        for (int i = 0; i < b; ++i)
            ASSERT_NEAR(actual[i], expected[i], 1e-5f * (1.0f + std::abs(expected[i])))
                << "block " << blockIndex << " sample " << i;
    }
}

TEST(CrossfadedManager, PreparedIrsFadeLikeSampleIrs)
{
    CrossfadedManager samples(kBlock, kCapacity, Mode::Automatic, 100);
    CrossfadedManager prepared(kBlock, kCapacity, Mode::Automatic, 100);
    const auto x = noise(kBlock * 400, 2);
    std::vector<float> y1(kBlock), y2(kBlock);
    std::vector<std::shared_ptr<const PreparedIr>> keep;
    for (int blockIndex = 0; blockIndex < 400; ++blockIndex) {
        if (blockIndex % 50 == 0) {
            auto ir = decayingNoise(kCapacity, blockIndex + 1);
            samples.setIr(Channel(ir.data(), ir.size()));
            keep.push_back(
                std::make_shared<const PreparedIr>(kBlock, kCapacity, Mode::Automatic, Channel(ir.data(), ir.size())));
            ASSERT_TRUE(prepared.setIr(keep.back()));
        }
        Channel in(const_cast<float*>(x.data()) + blockIndex * kBlock, kBlock);
        samples.process(in, Channel(y1.data(), kBlock));
        prepared.process(in, Channel(y2.data(), kBlock));
        for (int i = 0; i < kBlock; ++i)
            ASSERT_NEAR(y1[i], y2[i], 1e-6f * (1.0f + std::abs(y1[i]))) << blockIndex << " " << i;
    }
    // A PreparedIr made for a block size of 128 does not fit a manager of block size 64, so setIr
    // refuses it.
    EXPECT_FALSE(prepared.setIr(std::make_shared<const PreparedIr>(kBlock * 2, kCapacity, Mode::Automatic,
                                                                   Channel(y1.data(), y1.size()))));
}

TEST(CrossfadedManager, ProcessAndIrChangesDoNotAllocate)
{
    Fixture f;
    auto ir = decayingNoise(kCapacity, 3);
    f.manager.setIr(Channel(ir.data(), ir.size()));
    f.block();
    // The first setIr and block run outside the count, so one-time setup is excluded. Inside the
    // count, the IR shrinks by i samples at every seventh block.
    const auto allocations = quolt::mirova::test::countAllocations([&] {
        for (int i = 0; i < 200; ++i) {
            if (i % 7 == 0)
                f.manager.setIr(Channel(ir.data(), ir.size() - i));
            f.block();
        }
    });
    EXPECT_EQ(allocations, 0u);
}

TEST(PxConvolution, CInterfaceConvolvesAndRejectsUnusableArguments)
{
    // 48 is not a power of two, a capacity of 0 is below 1, and a block size of 0 is rejected too;
    // all three return null.
    EXPECT_EQ(px_convolution_create(48, 1000, PX_CONVOLUTION_MODE_AUTOMATIC), nullptr);
    EXPECT_EQ(px_convolution_create(64, 0, PX_CONVOLUTION_MODE_AUTOMATIC), nullptr);
    EXPECT_EQ(px_crossfade_convolution_create(0, 1000, PX_CONVOLUTION_MODE_AUTOMATIC, 48), nullptr);
    px_convolution_destroy(nullptr);
    px_crossfade_convolution_destroy(nullptr);

    const int b = 32, capacity = 2000;
    const auto h = decayingNoise(capacity, 4);
    const auto x = noise(4 * capacity, 5);
    const auto ref = directConvolution(x, h);
    px_convolution_handle plain = px_convolution_create(b, capacity, PX_CONVOLUTION_MODE_NON_UNIFORM_8);
    // Mode 7 is none of the listed values, so it acts as automatic.
    px_crossfade_convolution_handle faded = px_crossfade_convolution_create(b, capacity, 7, 48);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(faded, nullptr);
    px_convolution_set_ir(plain, h.data(), h.size());
    px_crossfade_convolution_set_ir(faded, h.data(), h.size());
    std::vector<float> y1(x.size()), y2(x.size());
    for (std::size_t start = 0; start < x.size(); start += b) {
        px_convolution_process(plain, x.data() + start, y1.data() + start, b);
        px_crossfade_convolution_process(faded, x.data() + start, y2.data() + start, b);
    }
    // Both interfaces must match the double-precision direct convolution to within 2e-6 of its
    // peak over all 8000 samples.
    EXPECT_LT(relativeError(y1, ref), 2e-6);
    EXPECT_LT(relativeError(y2, ref), 2e-6);

    std::vector<float> wrong(b + 1, 1.0f);
    // A count of 33 with a block size of 32 must overwrite every one of the 33 ones with zero.
    px_convolution_process(plain, x.data(), wrong.data(), wrong.size());
    for (float v : wrong)
        EXPECT_EQ(v, 0.0f);
    px_convolution_destroy(plain);
    px_crossfade_convolution_destroy(faded);
}
