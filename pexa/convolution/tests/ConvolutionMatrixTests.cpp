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
constexpr int kOutputs = 2;

struct MatrixCase {
    const char* name;
    int capacity;  // 1000: head only; 3456: 8-phase tail; 20000: 32-phase tail
    int crossfade; // 48: fades within one block; 100: over two
};

// The matrix beside the sums of one CrossfadedManager per IR, fed the same noise and IRs.
struct Rig {
    MatrixCase c;
    ConvolutionMatrix matrix{kBlock, c.capacity, Mode::Automatic, c.crossfade, kInputs, kOutputs};
    std::vector<std::unique_ptr<CrossfadedManager>> managers; // input by input, its outputs in order
    std::vector<std::vector<float>> inputs = std::vector<std::vector<float>>(kInputs, std::vector<float>(kBlock));
    std::vector<std::vector<float>> outputs = std::vector<std::vector<float>>(kOutputs, std::vector<float>(kBlock));
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
    std::vector<float> one = std::vector<float>(kBlock);
    std::vector<float> matrixOutput, referenceOutput; // block by block, the outputs in order
    unsigned seed = 1;

    explicit Rig(MatrixCase matrixCase) : c(matrixCase)
    {
        for (int k = 0; k < kInputs * kOutputs; ++k)
            managers.push_back(std::make_unique<CrossfadedManager>(kBlock, c.capacity, Mode::Automatic, c.crossfade));
        for (auto& input : inputs)
            inputPointers.push_back(input.data());
        for (auto& output : outputs)
            outputPointers.push_back(output.data());
    }

    // New decaying-noise IRs from input k to every output, as samples or (prepared) as spectra.
    void setIr(int k, bool prepared)
    {
        for (int m = 0; m < kOutputs; ++m) {
            CrossfadedManager& manager = *managers[static_cast<std::size_t>(k * kOutputs + m)];
            const auto ir = decayingNoise(static_cast<std::size_t>(c.capacity - 7 * k - m), ++seed);
            const Channel samples(const_cast<float*>(ir.data()), ir.size());
            if (prepared) {
                auto spectra = std::make_shared<const PreparedIr>(kBlock, c.capacity, Mode::Automatic, samples);
                ASSERT_TRUE(matrix.setIr(k, m, spectra));
                ASSERT_TRUE(manager.setIr(spectra));
            } else {
                matrix.setIr(k, m, samples);
                manager.setIr(samples);
            }
        }
    }

    void block()
    {
        for (auto& input : inputs) {
            const auto x = noise(kBlock, ++seed);
            std::copy(x.begin(), x.end(), input.begin()); // in place: the matrix holds the pointers
        }
        matrix.process(inputPointers.data(), outputPointers.data());
        for (int m = 0; m < kOutputs; ++m) {
            const auto& y = outputs[static_cast<std::size_t>(m)];
            matrixOutput.insert(matrixOutput.end(), y.begin(), y.end());
            std::vector<float> sum(kBlock, 0.0f);
            for (int k = 0; k < kInputs; ++k) {
                managers[static_cast<std::size_t>(k * kOutputs + m)]->process(
                    Channel(inputs[static_cast<std::size_t>(k)].data(), kBlock), Channel(one.data(), kBlock));
                for (std::size_t i = 0; i < kBlock; ++i)
                    sum[i] += one[i];
            }
            referenceOutput.insert(referenceOutput.end(), sum.begin(), sum.end());
        }
    }

    // Largest difference from the managers' sums, relative to their peak, over blocks from .. to.
    double difference(std::size_t from, std::size_t to) const
    {
        const auto at = [](std::size_t b) { return static_cast<long>(b * kBlock * kOutputs); };
        const std::vector<float> y(matrixOutput.begin() + at(from), matrixOutput.begin() + at(to));
        const std::vector<double> ref(referenceOutput.begin() + at(from), referenceOutput.begin() + at(to));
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

// Inputs change IRs in turn, several in one block at times (the IRs to every output at once). A fade of the head sums equals the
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
    ConvolutionMatrix matrix(kBlock, 3456, Mode::Automatic, 48, 3, 2);
    const auto ir = decayingNoise(3456, 3);
    std::vector<float> x(kBlock, 0.5f), left(kBlock), right(kBlock);
    const float* inputs[] = {x.data(), x.data(), x.data()};
    float* outputs[] = {left.data(), right.data()};
    for (int k = 0; k < 3; ++k)
        for (int m = 0; m < 2; ++m)
            matrix.setIr(k, m, Channel(const_cast<float*>(ir.data()), ir.size()));
    matrix.process(inputs, outputs);
    const auto allocations = quolt::mirova::test::countAllocations([&] {
        for (int i = 0; i < 200; ++i) {
            if (i % 7 == 0)
                matrix.setIr(i % 3, i % 2, Channel(const_cast<float*>(ir.data()), ir.size() - static_cast<std::size_t>(i)));
            matrix.process(inputs, outputs);
        }
    });
    EXPECT_EQ(allocations, 0u);
}

} // namespace

// While IRs keep changing, no time-distributed tail can fade as two full convolutions would: its
// products in flight were made with an earlier IR. Against that ideal (a cross-faded uniform
// convolution of the whole IR), the matrix, whose tail takes the new IR chunk by chunk, stays as
// near as separate cross-faded convolutions, whose idle tails carry products of the IR of two
// changes back. IRs are unrelated noise, or one IR with a tenth of new noise each time (a head
// turning through a room).
TEST(ConvolutionMatrix, KeepsAsNearTheIdealFadeAsSeparateConvolutionsWhileIrsKeepChanging)
{
    struct Case {
        int capacity;
        int blocksBetweenChanges;
        bool similar;
    };
    for (const Case c : {Case{3456, 2, false}, Case{3456, 16, false}, Case{3456, 2, true}, Case{3456, 16, true},
                         Case{20000, 2, false}, Case{20000, 16, false}, Case{20000, 2, true}, Case{20000, 16, true}}) {
        SCOPED_TRACE(::testing::Message() << c.capacity << " samples, a change every " << c.blocksBetweenChanges
                                          << " blocks, " << (c.similar ? "similar" : "unrelated") << " IRs");
        CrossfadedManager ideal(kBlock, c.capacity, Mode::Uniform, 48);
        CrossfadedManager separate(kBlock, c.capacity, Mode::Automatic, 48);
        ConvolutionMatrix matrix(kBlock, c.capacity, Mode::Automatic, 48, 1, 1);
        const auto common = decayingNoise(static_cast<std::size_t>(c.capacity), 99);
        std::vector<float> in(kBlock), out(kBlock);
        std::vector<float> idealOutput, separateOutput, matrixOutput;
        const float* inputs[] = {in.data()};
        float* outputs[] = {out.data()};
        const auto run = [&](auto& convolver, std::vector<float>& y) {
            convolver.process(Channel(in.data(), kBlock), Channel(out.data(), kBlock));
            y.insert(y.end(), out.begin(), out.end());
        };
        for (int b = 0; b < 1000; ++b) {
            if (b % c.blocksBetweenChanges == 0 && b < 800) {
                auto ir = decayingNoise(static_cast<std::size_t>(c.capacity), 5u + static_cast<unsigned>(b));
                if (c.similar)
                    for (std::size_t i = 0; i < ir.size(); ++i)
                        ir[i] = common[i] + 0.1f * ir[i];
                const Channel samples(ir.data(), ir.size());
                ideal.setIr(samples);
                separate.setIr(samples);
                matrix.setIr(0, 0, samples);
            }
            const auto x = noise(kBlock, 1000u + static_cast<unsigned>(b));
            std::copy(x.begin(), x.end(), in.begin());
            run(ideal, idealOutput);
            run(separate, separateOutput);
            matrix.process(inputs, outputs);
            matrixOutput.insert(matrixOutput.end(), out.begin(), out.end());
        }
        const std::vector<double> reference(idealOutput.begin(), idealOutput.end());
        EXPECT_LT(relativeError(matrixOutput, reference), 1.2 * relativeError(separateOutput, reference)); // 1.6 dB
    }
}
