/*
 * Checks runRenderLoop against a fake engine whose latency and impulse response are known, so each
 * expected output sample can be worked out by hand. The render helper feeds planar input from
 * memory through a read callback and collects the stereo output through a write callback. It
 * returns that output with the loop's statistics. The tests cover latency removal at block sizes
 * that do and do not divide the latency, quiet-detected and fixed tails, pre-roll, and empty
 * input. They also cover surplus source channels, head-track rotations taken per block, and
 * cancellation.
 */
#include "tools/veska-render/RenderLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using namespace quolt::mirova::offline;

namespace {

// Stands in for the engine: a latency of N samples like the block adapter, then each ear
// is its input channel (0 left, 1 right) plus the sum of the others, convolved with a
// decaying impulse response.
class FakeRenderer : public IBlockRenderer {
public:
    // Each history deque holds as many past samples as the response has taps, all zero at first.
    // Each delay line starts with latency zeros, so the first latency outputs of each ear are
    // silence.
    FakeRenderer(int channels, unsigned long latency, std::vector<float> ir)
        : channels_(channels), ir_(std::move(ir)), history_{std::deque<float>(ir_.size(), 0.0f), std::deque<float>(ir_.size(), 0.0f)}
    {
        for (auto& d : delay_)
            d.assign(latency, 0.0f);
    }

    // Records the rotation together with the number of frames processed so far, which tells the
    // head-track test at which block boundary each turn arrived.
    void setHeadRotation(const Rotation& r) override { rotations.push_back({fed, r}); }

    void process(float** channels, unsigned long n) override
    {
        // For each sample and ear, the new input goes onto the delay line and the oldest value
        // comes off, so what reaches the convolution lags by exactly the latency. History keeps
        // the newest value first, so history_[ear][k] is the delayed input k samples ago. y is
        // then the plain convolution sum of ir[k] times that value.
        for (unsigned long i = 0; i < n; ++i) {
            float others = 0.0f;
            // Channels from index 2 up to channels_ - 1 are mixed into both ears; with channels_
            // of 2 nothing is added.
            for (int c = 2; c < channels_; ++c)
                others += channels[c][i];
            for (int ear = 0; ear < 2; ++ear) {
                delay_[ear].push_back(channels[ear][i] + others);
                history_[ear].push_front(delay_[ear].front());
                delay_[ear].pop_front();
                history_[ear].pop_back();
                float y = 0.0f;
                for (size_t k = 0; k < ir_.size(); ++k)
                    y += ir_[k] * history_[ear][k];
                channels[ear][i] = y;
            }
        }
        // Counts every frame handed over, padding and tail included, so a test can check that only
        // whole blocks were sent.
        fed += static_cast<long long>(n);
    }

    std::vector<std::pair<long long, Rotation>> rotations;
    long long fed = 0;

private:
    int channels_;
    std::vector<float> ir_;
    std::deque<float> delay_[2];
    std::deque<float> history_[2];
};

// ir[k] is 0.5 times 0.97 to the power k, giving 0.5, 0.485, 0.470 and so on, so the peak is the
// first tap at 0.5.
std::vector<float> decayingIr(size_t length)
{
    std::vector<float> ir(length);
    for (size_t k = 0; k < length; ++k)
        ir[k] = 0.5f * std::pow(0.97f, static_cast<float>(k));
    return ir;
}

struct Rendered {
    std::vector<float> left, right;
    RenderStats stats;
};

// The input must hold at least one channel, and the first channel's length is taken as the frame
// count. sourceChannels is overwritten from the input's channel count, so callers need not set it.
Rendered render(RenderLoopConfig config, IBlockRenderer& renderer, const std::vector<std::vector<float>>& input,
                const std::atomic<bool>* cancel = nullptr)
{
    size_t position = 0;
    const size_t frames = input.front().size();
    // Hands out at most wanted frames, and 0 once the input is used up, which is how the loop
    // learns that the source has ended.
    auto read = [&](float* const* channels, long long wanted) -> long long {
        const size_t n = std::min(frames - position, static_cast<size_t>(wanted));
        for (size_t c = 0; c < input.size(); ++c)
            std::copy_n(input[c].begin() + static_cast<long>(position), n, channels[c]);
        position += n;
        return static_cast<long long>(n);
    };
    Rendered out;
    auto write = [&](const float* const* stereo, long long n) {
        out.left.insert(out.left.end(), stereo[0], stereo[0] + n);
        out.right.insert(out.right.end(), stereo[1], stereo[1] + n);
    };
    config.sourceChannels = static_cast<int>(input.size());
    out.stats = runRenderLoop(config, renderer, read, write, {}, cancel);
    return out;
}

}  // namespace

TEST(RenderLoop, ImpulseComesOutAsTheResponseAtItsOwnTimeWithTheWholeTail)
{
    const std::vector<float> ir = decayingIr(600);
    const size_t impulseAt = 777;
    std::vector<std::vector<float>> input(2, std::vector<float>(1000, 0.0f));
    input[0][impulseAt] = 1.0f;

    // 512 matches the latency, 100 and 480 do not divide it, and 4096 is larger than the whole
    // 1000-frame input.
    for (unsigned long block : {512ul, 100ul, 480ul, 4096ul}) {
        FakeRenderer fake(2, 512, ir);
        RenderLoopConfig config;
        config.blockSize = block;
        config.latencySamples = 512;
        config.quietSeconds = 0.01;
        const Rendered out = render(config, fake, input);

        // The last sample above one 24-bit step ends the tail.
        size_t lastAudible = 0;
        for (size_t k = 0; k < ir.size(); ++k)
            if (ir[k] > config.quietThreshold)
                lastAudible = k;
        // With the latency removed and the tail stopped right after the last tap above the
        // threshold, the final output frame is 777 + lastAudible.
        ASSERT_EQ(out.left.size(), impulseAt + lastAudible + 1) << block;
        EXPECT_EQ(out.stats.inputFrames, 1000);
        EXPECT_EQ(out.stats.tailFrames, static_cast<long long>(out.left.size()) - 1000);
        for (size_t k = 0; k < impulseAt; ++k)
            ASSERT_EQ(out.left[k], 0.0f) << block;
        for (size_t k = 0; k <= lastAudible; ++k)
            ASSERT_FLOAT_EQ(out.left[impulseAt + k], ir[k]) << block;
        EXPECT_FLOAT_EQ(out.stats.ears[0].peak, 0.5f);
        // The right input is silent and no other channels are mixed in, so the right ear stays at
        // zero.
        EXPECT_EQ(out.stats.ears[1].peak, 0.0f);
    }
}

TEST(RenderLoop, PreRollIsDroppedWithTheLatency)
{
    std::vector<std::vector<float>> input(2, std::vector<float>(300, 0.0f));
    input[0][0] = 1.0f;
    input[1][299] = 1.0f;
    // At 10000 Hz these pre-rolls are 0, 10 and 500 frames. 500 is longer than the 300-frame
    // input, yet the output must still start at the first input sample.
    for (double preRoll : {0.0, 0.001, 0.05}) {
        // A single tap of 1.0 makes the fake a pure delay, so the aligned output should equal the
        // input exactly.
        FakeRenderer fake(2, 128, {1.0f});
        RenderLoopConfig config;
        config.sampleRate = 10000;
        config.blockSize = 100;
        config.latencySamples = 128;
        config.preRollSeconds = preRoll;
        config.tailSeconds = 0.0;
        const Rendered out = render(config, fake, input);
        ASSERT_EQ(out.left.size(), 300u);
        EXPECT_EQ(out.left[0], 1.0f) << preRoll;
        EXPECT_EQ(out.right[299], 1.0f) << preRoll;
        EXPECT_EQ(fake.fed % 100, 0);  // whole blocks until the last sample was out
    }
}

TEST(RenderLoop, FixedTailGivesExactlyThatLength)
{
    std::vector<std::vector<float>> input(2, std::vector<float>(300, 0.25f));
    // At 10000 Hz the tails are 0, 100 and 500 frames, giving 300, 400 and 800 output frames.
    for (double tail : {0.0, 0.01, 0.05}) {
        FakeRenderer fake(2, 256, decayingIr(8));
        RenderLoopConfig config;
        config.sampleRate = 10000;
        config.blockSize = 128;
        config.latencySamples = 256;
        config.tailSeconds = tail;
        const Rendered out = render(config, fake, input);
        EXPECT_EQ(out.left.size(), 300u + static_cast<size_t>(tail * 10000));
        EXPECT_EQ(out.stats.outputFrames, static_cast<long long>(out.left.size()));
        EXPECT_GT(out.left[0], 0.0f);  // aligned: the first output sample is the first input sample
    }
}

TEST(RenderLoop, EmptyInputGivesAnEmptyOutput)
{
    FakeRenderer fake(2, 512, decayingIr(8));
    const Rendered out = render(RenderLoopConfig{}, fake, {std::vector<float>{}, std::vector<float>{}});
    EXPECT_TRUE(out.left.empty());
}

TEST(RenderLoop, ExtraSourceChannelsNeverReachTheRenderer)
{
    std::vector<std::vector<float>> input(4, std::vector<float>(64, 0.0f));
    input[2][0] = 1.0f;   // the setup's third loudspeaker
    input[3][10] = 1.0f;  // beyond the setup: dropped
    // The fake mixes only channel index 2 into both ears, through an identity response, so the
    // impulse at frame 0 should come out at frame 0 on the left.
    FakeRenderer fake(3, 16, {1.0f});
    RenderLoopConfig config;
    config.engineChannels = 3;
    config.blockSize = 16;
    config.latencySamples = 16;
    config.tailSeconds = 0.0;
    const Rendered out = render(config, fake, input);
    EXPECT_EQ(out.left[0], 1.0f);
    EXPECT_EQ(out.left[10], 0.0f);
}

TEST(RenderLoop, HeadTrackTurnsTheHeadAtTheBlockWhereTheTimeIsReached)
{
    // 1000 Hz, blocks of 100: a block starts every 0.1 s.
    const HeadTrack track = HeadTrack::fromCsvText("0,0,0,0\n0.25,0,0,0\n0.25,30,5,-5\n0.45,50,5,-5\n", "t.csv");
    FakeRenderer fake(2, 100, {1.0f});
    RenderLoopConfig config;
    config.sampleRate = 1000;
    config.blockSize = 100;
    config.latencySamples = 100;
    config.tailSeconds = 0.0;
    config.headTrack = &track;
    std::vector<std::vector<float>> input(2, std::vector<float>(700, 0.0f));
    const Rendered out = render(config, fake, input);

    // Between the rows at 0.25 s (30) and 0.45 s (50), the first value is interpolated: at 0.3 s
    // it is 30 + 0.25 × 20 = 35, and at 0.4 s it is 45. The blocks at 0, 0.1 and 0.2 s record
    // nothing, because the track still gives zeros there. The block at 0.6 s sees the same held
    // 50, so it records nothing either.
    const std::vector<std::pair<long long, Rotation>> expected = {
        {300, {35, 5, -5}},  // first block starting after the jump at 0.25 s, a quarter on toward 50
        {400, {45, 5, -5}},
        {500, {50, 5, -5}},  // held after the last point: no further change
    };
    EXPECT_EQ(fake.rotations, expected);
    EXPECT_EQ(out.stats.rotationChanges, 3u);
}

TEST(RenderLoop, CancelStopsTheRender)
{
    FakeRenderer fake(2, 16, {1.0f});
    // The flag is already set before the first block, so the loop must throw rather than return
    // partial output.
    std::atomic<bool> cancel{true};
    EXPECT_THROW(render(RenderLoopConfig{}, fake, {std::vector<float>(100), std::vector<float>(100)}, &cancel),
                 RenderCancelledException);
}
