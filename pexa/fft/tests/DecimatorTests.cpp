/*
 * Checks the radix-4 decimator stages against each other and against a direct double-precision
 * DFT. The tests cover five things: a forward stage followed by its inverse restores the buffer;
 * one stage plus per-quarter complex FFTs reproduces the full DFT in a permuted order; the
 * standard and SSE decimators agree stage by stage; a part number can address one quarter of a
 * larger buffer; and the real-signal stages match the complex ones. The last tests pin which
 * decimator the factory picks for a shape, and that the SSE constructor refuses a shape the
 * factory routes to the standard one.
 */
#include <complex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "pexa/fft/CPUProperties.h"
#include "pexa/fft/Decimator.h"
#include "pexa/fft/Fft.h"

using namespace quolt::pexa::fft;

namespace {

// Draws uniform values in [-1, 1) from a fixed seed, so every run sees the same data. With
// realOnly set, the imaginary parts are zeroed, as the real-signal stages are fed.
void fillRandom(ComplexBuffer& b, unsigned seed, bool realOnly = false)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        b.setRealAt(i, dist(rng));
        b.setImagAt(i, realOnly ? 0.0f : dist(rng));
    }
}

struct Shape {
    std::size_t n;
    std::size_t parts;
};

// The part lengths n / parts come to 16, 16, 64, 64 and 1024 bins, so both a single part and many
// small parts are covered.
const Shape kShapes[] = {{16, 1}, {64, 4}, {256, 4}, {1024, 16}, {4096, 4}};

} // namespace

TEST(Decimator, ForwardThenInverseOnAllPartsReturnsTheBuffer)
{
    for (const Shape s : kShapes) {
        DecimatorStandard standard(s.n, s.parts);
        ComplexBuffer original(s.n), work(s.n);
        fillRandom(original, 1);
        work.copy(original, s.n);
        // The test expects this pair to return the input with no scale factor, within 1e-5 per
        // bin.
        fullForwardRadix4(standard, work);
        fullInverseRadix4(standard, work);
        for (std::size_t i = 0; i < s.n; ++i) {
            ASSERT_NEAR(work.getRealAt(i), original.getRealAt(i), 1e-5f) << s.n << "/" << s.parts << " bin " << i;
            ASSERT_NEAR(work.getImagAt(i), original.getImagAt(i), 1e-5f) << s.n << "/" << s.parts << " bin " << i;
        }
    }
}

// One stage plus complex FFTs of the quarters gives the full DFT, quarter q holding the bins
// 4k + q; the conjugate twiddle of the fourth quarter shifts its order by one.
TEST(Decimator, OneStagePlusQuarterFftsGivesThePermutedDft)
{
    const std::size_t n = 256, q = n / 4;
    ComplexBuffer buffer(n);
    fillRandom(buffer, 2);
    std::vector<std::complex<double>> x(n), ref(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = {buffer.getRealAt(i), buffer.getImagAt(i)};
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < n; ++i)
            ref[k] += x[i] * std::polar(1.0, -2.0 * M_PI * double(k * i % n) / double(n));
    DecimatorFactory factory;
    // One forward stage on four parts, then an in-place complex FFT of each 64-bin quarter.
    fullForwardRadix4(*factory.createDecimator(n, 4), buffer);
    DecimatedForwardFft(n, 4).process(buffer);
    for (std::size_t quarter = 0; quarter < 4; ++quarter)
        for (std::size_t k = 0; k < q; ++k) {
            // Quarter 3 is shifted back by one modulo q. For k = 0, source 63 reads ref[255]; for
            // k = 1, source 0 reads ref[3].
            const std::size_t source = quarter == 3 ? (k + q - 1) % q : k;
            const auto expected = ref[4 * source + quarter];
            ASSERT_NEAR(buffer.getRealAt(quarter * q + k), expected.real(), 1e-3) << quarter << " " << k;
            ASSERT_NEAR(buffer.getImagAt(quarter * q + k), expected.imag(), 1e-3) << quarter << " " << k;
        }
}

TEST(Decimator, StandardAndVectorImplementationsAgree)
{
    // DecimatorSSE cannot run without SSE, so the comparison is skipped rather than failed.
    if (!quolt::pexa::hasSSESupport)
        GTEST_SKIP() << "no SSE on this processor";
    // Stage st of a decimator on one part: forward, inverse, real forward, real inverse.
    const auto runStage = [](const IDecimator& d, std::size_t st, ComplexBuffer& buffer, std::size_t part) {
        switch (st) {
        case 0: d.forwardRadix4(buffer, part); break;
        case 1: d.inverseRadix4(buffer, part); break;
        case 2: d.realForwardRadix4(buffer, part); break;
        default: d.realInverseRadix4(buffer, part); break;
        }
    };
    // Part lengths 4 (four-bin steps only), 8 (one eight-bin step), 16, 64 and 256.
    for (const Shape s : {Shape{64, 4}, Shape{128, 4}, Shape{1024, 16}, Shape{4096, 4}, Shape{256, 1}}) {
        DecimatorStandard standard(s.n, s.parts);
        DecimatorSSE vector(s.n, s.parts);
        for (std::size_t st = 0; st < 4; ++st) {
            ComplexBuffer a(s.n), b(s.n);
            // Only stage 2, the real forward stage, gets a signal with zero imaginary parts, as in
            // the real-signal test below.
            fillRandom(a, 3 + st, st == 2);
            b.copy(a, s.n);
            // Each decimator runs every part in order on its own copy, so a difference in any part
            // shows up in the comparison.
            for (std::size_t p = 0; p < s.parts; ++p) {
                runStage(standard, st, a, p);
                runStage(vector, st, b, p);
            }
            for (std::size_t i = 0; i < s.n; ++i) {
                ASSERT_NEAR(a.getRealAt(i), b.getRealAt(i), 1e-6f) << "stage " << st << " bin " << i;
                ASSERT_NEAR(a.getImagAt(i), b.getImagAt(i), 1e-6f) << "stage " << st << " bin " << i;
            }
        }
    }
}

// The second stage of a two-stage split addresses quarter q by part number 4q.
TEST(Decimator, PartNumberFourQAddressesQuarterQOfTheLargerBuffer)
{
    const std::size_t n = 256, quarter = 64;
    // A one-part decimator sized for a quarter. Called with part 8 = 4 * 2 on the 256-bin buffer,
    // it must act on bins 128..191, the third quarter, and leave bin 0 alone.
    DecimatorStandard second(quarter, 1);
    ComplexBuffer whole(n), alone(quarter);
    fillRandom(whole, 4);
    for (std::size_t i = 0; i < quarter; ++i) {
        alone.setRealAt(i, whole.getRealAt(2 * quarter + i));
        alone.setImagAt(i, whole.getImagAt(2 * quarter + i));
    }
    const float untouched = whole.getRealAt(0);
    second.forwardRadix4(whole, 8);
    second.forwardRadix4(alone, 0);
    for (std::size_t i = 0; i < quarter; ++i)
        ASSERT_EQ(whole.getRealAt(2 * quarter + i), alone.getRealAt(i)) << i;
    EXPECT_EQ(whole.getRealAt(0), untouched);
}

TEST(Decimator, RealStagesMatchTheComplexOnesOnRealSignals)
{
    const std::size_t n = 128, parts = 4;
    DecimatorStandard d(n, parts);
    ComplexBuffer full(n), real(n);
    fillRandom(full, 5, true);
    real.copy(full, n);
    fullForwardRadix4(d, full);
    // On a real input the real forward stage must give the same bins as the complex stage, within
    // 1e-6.
    fullRealForwardRadix4(d, real);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_NEAR(full.getRealAt(i), real.getRealAt(i), 1e-6f);
        ASSERT_NEAR(full.getImagAt(i), real.getImagAt(i), 1e-6f);
    }
    fullInverseRadix4(d, full);
    fullRealInverseRadix4(d, real);
    // Only the real parts are compared after the inverse stages.
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR(full.getRealAt(i), real.getRealAt(i), 1e-6f);
}

TEST(DecimatorFactory, ChoosesTheVectorDecimatorOnlyForPartsOfFourBinsOrMore)
{
    DecimatorFactory factory;
    // 64 bins in 16 parts must give the standard decimator whatever the processor. 1024 bins in 4
    // parts must give the SSE decimator exactly when SSE is present.
    EXPECT_NE(dynamic_cast<DecimatorStandard*>(factory.createDecimator(64, 16).get()), nullptr);
    const bool vector = dynamic_cast<DecimatorSSE*>(factory.createDecimator(1024, 4).get()) != nullptr;
    EXPECT_EQ(vector, quolt::pexa::hasSSESupport);
    EXPECT_EQ(factory.createDecimator(1024, 4)->getNumParts(), 4u);
}

TEST(DecimatorSSE, RejectsPartsShorterThanFourBins)
{
    // The SSE constructor signals this shape with std::invalid_argument instead of building a
    // decimator.
    EXPECT_THROW(DecimatorSSE(64, 16), std::invalid_argument);
}
