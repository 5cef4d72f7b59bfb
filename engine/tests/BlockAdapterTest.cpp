#include "engine/CircularBuffer.h"
#include "engine/CrossFader.h"

#include <gtest/gtest.h>

#include <vector>

namespace quolt::mirova::engine {
namespace {

// Feeds a ramp signal through the adapter in host blocks of the given sizes
// (cycled) and returns what comes out.
std::vector<float> runAdapter(CircularBufferManager& adapter, const std::vector<std::size_t>& blocks,
                              std::size_t total, std::vector<bool> bypassPerCall = {})
{
    std::vector<float> signal(total), out;
    for (std::size_t i = 0; i < total; ++i)
        signal[i] = static_cast<float>(i + 1);
    std::size_t pos = 0, call = 0;
    while (pos < total) {
        const std::size_t n = std::min(blocks[call % blocks.size()], total - pos);
        std::vector<float> block(signal.begin() + static_cast<long>(pos), signal.begin() + static_cast<long>(pos + n));
        float* channels[1] = {block.data()};
        const bool bypass = call < bypassPerCall.size() && bypassPerCall[call];
        adapter.process(channels, n, bypass);
        out.insert(out.end(), block.begin(), block.end());
        pos += n;
        ++call;
    }
    return out;
}

struct AdapterCase {
    std::size_t hostBlock;
    std::size_t expectedCalls;  // internal blocks after 10 host blocks
};

class BlockAdapterDelay : public testing::TestWithParam<AdapterCase> {};

TEST_P(BlockAdapterDelay, OutputIsInputDelayedByTheInternalBlockAndEveryFullBlockIsProcessed)
{
    constexpr std::size_t N = 512;
    std::size_t calls = 0;
    CircularBufferManager adapter(1, N, [&](float**, std::size_t n) {
        EXPECT_EQ(n, N);
        ++calls;
    });
    const std::size_t host = GetParam().hostBlock;
    const auto out = runAdapter(adapter, {host}, 10 * host);
    EXPECT_EQ(calls, GetParam().expectedCalls);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < N ? 0.0f : static_cast<float>(i - N + 1)) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(HostBlocks, BlockAdapterDelay,
                         testing::Values(AdapterCase{512, 10}, AdapterCase{100, 1}, AdapterCase{480, 9},
                                         AdapterCase{1200, 23}, AdapterCase{1, 0}));

// Pushing onto a full ring drops its oldest samples; pops come out oldest first across the wrap.
TEST(CircularBuffer, FullRingDropsTheOldestAndPopsInOrderAcrossTheWrap)
{
    CircularBuffer ring(1, 4);
    auto push = [&](std::vector<float> values) {
        const float* channels[1] = {values.data()};
        ring.pushBack(channels, values.size());
    };
    auto pop = [&](std::size_t count) {
        std::vector<float> out(count);
        float* channels[1] = {out.data()};
        ring.popFront(channels, count);
        return out;
    };
    push({1, 2, 3});
    push({4, 5, 6});
    EXPECT_EQ(pop(2), (std::vector<float>{3, 4}));
    push({7});
    EXPECT_EQ(pop(3), (std::vector<float>{5, 6, 7}));
    push({8, 9, 10, 11, 12, 13});
    EXPECT_EQ(ring.getCurrentSize(), 4u);
    EXPECT_EQ(pop(4), (std::vector<float>{10, 11, 12, 13}));
}

TEST(BlockAdapter, InternalBlockRunsWhenEnoughSamplesHaveGathered)
{
    std::vector<int> processedOnCall;
    int call = 0;
    CircularBufferManager adapter(1, 512, [&](float**, std::size_t) { processedOnCall.push_back(call); });
    std::vector<float> block(100, 0.0f);
    float* channels[1] = {block.data()};
    for (call = 1; call <= 16; ++call)
        adapter.process(channels, 100, false);
    EXPECT_EQ(processedOnCall, (std::vector<int>{6, 11, 16}));
}

TEST(BlockAdapter, ZeroLengthCallChangesNothing)
{
    int calls = 0;
    CircularBufferManager adapter(1, 4, [&](float**, std::size_t) { ++calls; });
    float* channels[1] = {nullptr};
    adapter.process(channels, 0, false);
    EXPECT_EQ(calls, 0);
    const auto out = runAdapter(adapter, {3}, 12);
    EXPECT_EQ(out[4], 1.0f);
}

TEST(BlockAdapter, BypassKeepsTheDelayAndSkipsProcessing)
{
    constexpr std::size_t N = 64;
    int calls = 0;
    // Processing negates; bypassed blocks pass unchanged.
    CircularBufferManager adapter(1, N, [&](float** ch, std::size_t n) {
        ++calls;
        for (std::size_t i = 0; i < n; ++i)
            ch[0][i] = -ch[0][i];
    });
    const auto out = runAdapter(adapter, {N}, 6 * N, {false, true, true, false, false, false});
    EXPECT_EQ(calls, 4);
    for (std::size_t i = N; i < out.size(); ++i) {
        const std::size_t block = (i - N) / N;
        const float in = static_cast<float>(i - N + 1);
        ASSERT_EQ(out[i], block == 1 || block == 2 ? in : -in) << "sample " << i;
    }
}

TEST(CrossFader, ReachesTheSecondPairAfterTheRampLength)
{
    constexpr std::size_t N = 128;
    CrossFader fader(2, N, 10, 48000);
    std::vector<float> a0(N, 1.0f), a1(N, 2.0f), b0(N, -1.0f), b1(N, 4.0f), o0(N), o1(N);
    const float* a[2] = {a0.data(), a1.data()};
    const float* b[2] = {b0.data(), b1.data()};
    float* o[2] = {o0.data(), o1.data()};
    fader.process(a, b, o, N);
    EXPECT_EQ(o0[N - 1], 1.0f);
    fader.fade(true);
    std::vector<float> left, right;
    for (int block = 0; block < 5; ++block) {
        fader.process(a, b, o, N);
        left.insert(left.end(), o0.begin(), o0.end());
        right.insert(right.end(), o1.begin(), o1.end());
    }
    // 10 ms at 48 kHz = 480 samples: linear in between, the second pair from then on.
    EXPECT_NEAR(left[239], 0.0f, 5e-3f);
    EXPECT_NEAR(right[239], 3.0f, 5e-3f);
    for (std::size_t i = 479; i < left.size(); ++i) {
        ASSERT_EQ(left[i], -1.0f);
        ASSERT_EQ(right[i], 4.0f);
    }
}

}  // namespace
}  // namespace quolt::mirova::engine
