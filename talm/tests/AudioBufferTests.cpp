/*
 * Tests AudioBuffer with float and double samples, its channel views and
 * BufferOperation::multiply, using small buffers whose expected contents are worked out by hand.
 * fillRamp gives every sample a distinct value, base + channel * 1000 + index, so a copied value
 * shows which channel and position it came from. The cases cover contiguous internal storage,
 * range clipping in getChannel, copies limited to the common channels and length, gain and
 * accumulation, normalization, interleaving, wrapping external pointers and shape checks.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

#include "talm/AudioBuffer.h"

using talm::AudioBuffer;
using talm::SampleRange;
using talm::units::Samples;

namespace {
// Channel 1, index 8 becomes base + 1008.
void fillRamp(AudioBuffer<float>& buffer, float base)
{
    for (std::size_t c = 0; c < buffer.channelCount(); ++c)
        for (std::size_t i = 0; i < buffer.length(); ++i)
            buffer[c][i] = base + float(c * 1000 + i);
}
} // namespace

TEST(AudioBuffer, InternalMemoryIsZeroedAndContiguous)
{
    AudioBuffer<float> buffer(3, Samples(16, 48000));
    EXPECT_EQ(buffer.channelCount(), 3u);
    EXPECT_EQ(buffer.sampleCountPerChannel(), Samples(16, 48000));
    for (std::size_t c = 0; c < 3; ++c) {
        // Channels lie back to back in one block, so channel c starts c * 16 samples after channel
        // 0.
        EXPECT_EQ(buffer[c], buffer[0] + c * 16);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(buffer[c][i], 0.0f);
    }
    // A buffer with zero channels is expected to report a null data pointer.
    EXPECT_EQ(AudioBuffer<float>(0, Samples(16)).data(), nullptr);
}

TEST(AudioBuffer, GetChannelRanges)
{
    AudioBuffer<float> buffer(2, Samples(64));
    struct Case { std::size_t channel; std::uint64_t start, end; std::size_t offset, size; };
    // Each case gives the channel, the requested start and end, and the view's expected offset and
    // size; the size is min(end, 64) - start, and the view is empty when that is not positive or
    // the channel does not exist.
    const Case cases[] = {
        {0, 0, 0, 0, 64},   // whole channel
        {0, 10, 0, 10, 54}, // end 0 means to the end
        {1, 10, 20, 10, 10},
        {1, 60, 100, 60, 4}, // end beyond the length is clipped
        {0, 20, 20, 0, 0},   // start == end
        {0, 30, 20, 0, 0},   // start > end
        {0, 64, 0, 0, 0},    // start at the length
        {5, 0, 0, 0, 0},     // channel out of range
    };
    for (const auto& c : cases) {
        auto view = buffer.getChannel(c.channel, SampleRange{Samples(c.start), Samples(c.end)});
        EXPECT_EQ(view.size(), c.size) << c.channel << " " << c.start << "-" << c.end;
        // Empty views are expected to carry a null pointer rather than a pointer into the buffer.
        if (c.size == 0) {
            EXPECT_TRUE(view.empty());
            EXPECT_EQ(view.data(), nullptr);
        } else {
            EXPECT_EQ(view.data(), buffer[c.channel] + c.offset);
        }
    }
}

TEST(AudioBuffer, CopyUsesTheCommonChannelsAndLength)
{
    AudioBuffer<float> big(2, Samples(64));
    AudioBuffer<float> small(1, Samples(32));
    fillRamp(small, 1.0f);
    big.fill(-1.0f);
    // Only channel 0 and the first 32 samples come from the smaller source; the rest of big keeps
    // its -1 fill.
    big.copy(small);
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(big[0][i], i < 32 ? 1.0f + float(i) : -1.0f) << i;
    EXPECT_EQ(big[1][0], -1.0f);

    fillRamp(big, 0.0f);
    // Reads channel 1 of big from sample 8 into channel 0 of small: small[0][0] = 1000 + 8 and
    // small[0][31] = 1000 + 39.
    small.copy(big, Samples(8), 1, 0);
    EXPECT_EQ(small[0][0], 1008.0f);
    EXPECT_EQ(small[0][31], 1039.0f);

    const float* sources[] = {big[1], big[0]};
    AudioBuffer<float> target(3, Samples(4));
    // Two raw source pointers in swapped channel order, copied for 3 samples: target channel 0
    // gets big[1], so target[0][2] = 1002, while sample 3 stays zero.
    target.copy(sources, 2, Samples(3));
    EXPECT_EQ(target[0][2], 1002.0f);
    EXPECT_EQ(target[1][2], 2.0f);
    EXPECT_EQ(target[0][3], 0.0f);
}

TEST(AudioBuffer, CopyWithGainZeroesTheTailAndMergeAccumulates)
{
    AudioBuffer<float> source(1, Samples(4));
    fillRamp(source, 1.0f); // 1 2 3 4
    AudioBuffer<float> target(2, Samples(6));
    target.fill(9.0f);
    // A 4-sample source into a 6-sample target: the four samples are doubled and the last two are
    // cleared rather than left at 9.
    target.copyWithGain(source.getChannel(0), 1, 2.0f);
    const std::vector<float> expected{2, 4, 6, 8, 0, 0};
    EXPECT_EQ(std::vector<float>(target[1], target[1] + 6), expected);
    // The view from source sample 2 is {3, 4}; with gain -1 it adds -3 and -4 to the first two
    // samples, giving 2 - 3 = -1 and 4 - 4 = 0, and channel 0 is untouched.
    target.merge(source.getChannel(0, {Samples(2), Samples(0)}), 1, -1.0f);
    EXPECT_EQ(std::vector<float>(target[1], target[1] + 6), (std::vector<float>{-1, 0, 6, 8, 0, 0}));
    EXPECT_EQ(target[0][0], 9.0f);
}

TEST(AudioBuffer, AddGainAndLevelOperators)
{
    AudioBuffer<float> a(2, Samples(4));
    AudioBuffer<float> b(1, Samples(8));
    a.fill(1.0f);
    b.fill(2.0f);
    // b has one channel and 8 samples, so only a's channel 0 receives 1 + 2 = 3 and channel 1
    // stays 1.
    a.add(b);
    EXPECT_EQ(a[0][3], 3.0f);
    EXPECT_EQ(a[1][3], 1.0f);
    a *= talm::units::level::Amplitude<float>(0.5f);
    EXPECT_EQ(a[0][0], 1.5f);
    // 20 dB is a factor of 10, taking 1.5 to 15 within rounding.
    a *= talm::units::level::Db<float>(20.0f);
    EXPECT_NEAR(a[0][0], 15.0f, 1e-4f);
    a.clear();
    EXPECT_EQ(a[1][2], 0.0f);
}

TEST(AudioBuffer, NormalizeDividesEachChannelByItsLargestMagnitude)
{
    AudioBuffer<float> buffer(2, Samples(3));
    buffer[0][0] = 0.5f;
    buffer[0][1] = -2.0f;
    buffer[0][2] = 2.0f;
    // Channel 0's largest magnitude is 2, so 0.5 becomes 0.25 and the signs are kept.
    buffer.normalize();
    EXPECT_EQ(buffer[0][0], 0.25f);
    EXPECT_EQ(buffer[0][1], -1.0f);
    EXPECT_EQ(buffer[0][2], 1.0f);
    EXPECT_EQ(buffer[1][0], 0.0f); // silent channel untouched, no NaN
}

TEST(AudioBuffer, InterleavingFollowsFrameMajorOrder)
{
    AudioBuffer<float> buffer(2, Samples(3));
    const float interleaved[] = {0, 10, 1, 11, 2, 12};
    // Frame-major order maps interleaved index i to channel i % 2, sample i / 2: element 1 is
    // channel 1 sample 0, which is 10.
    buffer.deinterleave(interleaved, 2, Samples(3));
    EXPECT_EQ(buffer[0][2], 2.0f);
    EXPECT_EQ(buffer[1][0], 10.0f);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(buffer.interleavedAccess(Samples(i)), interleaved[i]);
}

TEST(AudioBuffer, ExternalMemoryWrapsAndRefusesToResize)
{
    std::vector<float> left(8, 1.0f), right(8, 2.0f);
    // Wraps two caller-owned arrays: gains write straight into them, and resizing is refused with
    // runtime_error.
    AudioBuffer<float> wrapped({left.data(), right.data()}, Samples(8, 44100));
    EXPECT_EQ(wrapped[1], right.data());
    wrapped.applyGain(3.0f);
    EXPECT_EQ(right[7], 6.0f);
    EXPECT_THROW(wrapped.setSize(1, Samples(4)), std::runtime_error);

    float* pointers[] = {left.data()};
    // In the raw pointer-array form, data() returns the caller's array itself.
    AudioBuffer<float> raw(pointers, 1, Samples(8));
    EXPECT_EQ(raw.data(), pointers);

    AudioBuffer<float> internal(1, Samples(4));
    internal.fill(5.0f);
    // Resizing owned memory zeroes it and keeps channels contiguous: channel 2 starts 2 * 10 = 20
    // samples after channel 0.
    internal.setSize(3, Samples(10, 96000));
    EXPECT_EQ(internal.channelCount(), 3u);
    EXPECT_EQ(internal.sampleCountPerChannel(), Samples(10, 96000));
    EXPECT_EQ(internal[0][0], 0.0f);
    EXPECT_EQ(internal[2], internal[0] + 20);
}

TEST(BufferOperation, MultiplyChecksShapesAndMayAlias)
{
    AudioBuffer<float> a(2, Samples(4, 48000));
    AudioBuffer<float> b(2, Samples(4, 48000));
    a.fill(3.0f);
    b.fill(-2.0f);
    // The output may be one of the inputs; each sample becomes 3 * -2 = -6.
    talm::BufferOperation::multiply(a, b, a);
    EXPECT_EQ(a[1][3], -6.0f);

    struct Case { std::size_t channels; Samples samples; const char* mismatch; };
    // Each case differs from a and b in one property, and a mismatch in channels, length or rate
    // is expected to throw invalid_argument.
    const Case cases[] = {
        {1, Samples(4, 48000), "channels"},
        {2, Samples(5, 48000), "samples"},
        {2, Samples(4, 44100), "sample rate"},
    };
    for (const auto& c : cases) {
        AudioBuffer<float> other(c.channels, c.samples);
        EXPECT_THROW(talm::BufferOperation::multiply(a, b, other), std::invalid_argument) << c.mismatch;
    }
}

TEST(ChannelView, FillGainAndNormalize)
{
    AudioBuffer<double> buffer(1, Samples(4));
    // The view covers samples 1 and 2 only: they become -4 and then -1 after normalizing, so
    // sample 0 stays 0 and the view sums to -2.
    auto view = buffer.getChannel(0, {Samples(1), Samples(3)});
    view.fill(2.0);
    view.applyGain(-2.0);
    EXPECT_EQ(buffer[0][0], 0.0);
    EXPECT_EQ(buffer[0][1], -4.0);
    view.normalize();
    EXPECT_EQ(buffer[0][2], -1.0);
    EXPECT_EQ(std::accumulate(view.cbegin(), view.cend(), 0.0), -2.0);
}
