#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ConvolutionTestSupport.h"
#include "pexa/convolution/ConvolutionMatrix.h"
#include "pexa/convolution/CrossfadedManager.h"
#include "tests/support/AllocationCounter.h"

using namespace quolt::pexa::convolution;
using namespace quolt::pexa::convolution::testing;

namespace {

constexpr int kBlock = 64;
constexpr int kInputs = 5;

struct MatrixCase {
    const char* name;
    int capacity;  // 1000: head only; 3456: 8-phase tail; 20000: 32-phase tail
    int crossfade; // 48: fades within one block; 100: over two
};

// The matrix beside the sum of one CrossfadedManager per input, fed the same noise and IRs.
struct Rig {
    MatrixCase c;
    ConvolutionMatrix matrix{kBlock, c.capacity, Mode::Automatic, c.crossfade, kInputs};
    std::vector<std::unique_ptr<CrossfadedManager>> managers;
    std::vector<std::vector<float>> inputs = std::vector<std::vector<float>>(kInputs, std::vector<float>(kBlock));
    std::vector<const float*> pointers;
    std::vector<float> out = std::vector<float>(kBlock), one = std::vector<float>(kBlock);
    std::vector<float> matrixOutput, referenceOutput;
    unsigned seed = 1;

    explicit Rig(MatrixCase matrixCase) : c(matrixCase)
    {
        for (int k = 0; k < kInputs; ++k) {
            managers.push_back(std::make_unique<CrossfadedManager>(kBlock, c.capacity, Mode::Automatic, c.crossfade));
            pointers.push_back(inputs[static_cast<std::size_t>(k)].data());
        }
    }

    // A new decaying-noise IR for input k, as samples or (prepared) as spectra.
    void setIr(int k, bool prepared)
    {
        const auto ir = decayingNoise(static_cast<std::size_t>(c.capacity - 7 * k), ++seed);
        if (prepared) {
            auto spectra = std::make_shared<const PreparedIr>(kBlock, c.capacity, Mode::Automatic,
                                                              Channel(const_cast<float*>(ir.data()), ir.size()));
            ASSERT_TRUE(matrix.setIr(k, spectra));
            ASSERT_TRUE(managers[static_cast<std::size_t>(k)]->setIr(spectra));
        } else {
            matrix.setIr(k, Channel(const_cast<float*>(ir.data()), ir.size()));
            managers[static_cast<std::size_t>(k)]->setIr(Channel(const_cast<float*>(ir.data()), ir.size()));
        }
    }

    void block()
    {
        for (auto& input : inputs) {
            const auto x = noise(kBlock, ++seed);
            std::copy(x.begin(), x.end(), input.begin()); // in place: the matrix holds the pointers
        }
        matrix.process(pointers.data(), Channel(out.data(), kBlock));
        matrixOutput.insert(matrixOutput.end(), out.begin(), out.end());
        std::vector<float> sum(kBlock, 0.0f);
        for (int k = 0; k < kInputs; ++k) {
            managers[static_cast<std::size_t>(k)]->process(Channel(inputs[static_cast<std::size_t>(k)].data(), kBlock),
                                                           Channel(one.data(), kBlock));
            for (int i = 0; i < kBlock; ++i)
                sum[static_cast<std::size_t>(i)] += one[static_cast<std::size_t>(i)];
        }
        referenceOutput.insert(referenceOutput.end(), sum.begin(), sum.end());
    }

    // Largest difference from the managers' sum, relative to its peak, over blocks from .. to.
    double difference(std::size_t from, std::size_t to) const
    {
        const std::vector<float> y(matrixOutput.begin() + static_cast<long>(from * kBlock),
                                   matrixOutput.begin() + static_cast<long>(to * kBlock));
        const std::vector<double> ref(referenceOutput.begin() + static_cast<long>(from * kBlock),
                                      referenceOutput.begin() + static_cast<long>(to * kBlock));
        return relativeError(y, ref);
    }
};

constexpr double kEqual = 1e-5; // -100 dB re peak

class ConvolutionMatrixSum : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(ConvolutionMatrixSum, EqualsTheSumOfOneCrossfadedConvolutionPerInput)
{
    Rig rig(GetParam());
    for (int k = 0; k < kInputs; ++k)
        rig.setIr(k, k % 2 == 0);
    for (int b = 0; b < 150; ++b)
        rig.block();
    EXPECT_LT(rig.difference(0, 150), kEqual);
}

// Inputs change IRs in turn, several in one block at times. A fade of the head sums equals the
// fades of the separate convolutions; the tail takes a new IR chunk by chunk instead of from an
// idle second convolver, so with a tail the two agree once the IRs have stayed for three cycles.
TEST_P(ConvolutionMatrixSum, IrChangesFadeLikeCrossfadedConvolutions)
{
    const MatrixCase c = GetParam();
    Rig rig(c);
    for (int k = 0; k < kInputs; ++k)
        rig.setIr(k, false);
    // A fade over two blocks makes a later IR wait in the matrix: changes there all start together.
    const bool together = c.crossfade > kBlock;
    constexpr int kChanges = 120;
    for (int b = 0; b < kChanges; ++b) {
        if (b % 3 == 1)
            for (int k = 0; k < kInputs; ++k)
                if (together || (b + k) % 4 == 0)
                    rig.setIr(k, (b + k) % 2 == 0);
        rig.block();
    }
    constexpr int kSettled = 3 * 32 + 2; // three cycles of the 32-phase tail
    for (int b = 0; b < kSettled + 20; ++b)
        rig.block();
    if (c.capacity <= 16 * kBlock) {
        EXPECT_LT(rig.difference(0, kChanges + kSettled + 20), kEqual);
    }
    EXPECT_LT(rig.difference(kChanges + kSettled, kChanges + kSettled + 20), kEqual);
}

INSTANTIATE_TEST_SUITE_P(Modes, ConvolutionMatrixSum,
                         ::testing::Values(MatrixCase{"HeadOnly", 1000, 48}, MatrixCase{"HeadOnlyLongFade", 1000, 100},
                                           MatrixCase{"Tail8", 3456, 48}, MatrixCase{"Tail32", 20000, 48},
                                           MatrixCase{"Tail8LongFade", 3456, 100}),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) { return info.param.name; });

TEST(ConvolutionMatrix, ProcessAndIrChangesDoNotAllocate)
{
    ConvolutionMatrix matrix(kBlock, 3456, Mode::Automatic, 48, 3);
    const auto ir = decayingNoise(3456, 3);
    std::vector<float> x(kBlock, 0.5f), y(kBlock);
    const float* inputs[] = {x.data(), x.data(), x.data()};
    for (int k = 0; k < 3; ++k)
        matrix.setIr(k, Channel(const_cast<float*>(ir.data()), ir.size()));
    matrix.process(inputs, Channel(y.data(), kBlock));
    const auto allocations = quolt::mirova::test::countAllocations([&] {
        for (int i = 0; i < 200; ++i) {
            if (i % 7 == 0)
                matrix.setIr(i % 3, Channel(const_cast<float*>(ir.data()), ir.size() - static_cast<std::size_t>(i)));
            matrix.process(inputs, Channel(y.data(), kBlock));
        }
    });
    EXPECT_EQ(allocations, 0u);
}

} // namespace
