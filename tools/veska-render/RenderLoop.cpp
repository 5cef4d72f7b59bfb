#include "tools/veska-render/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quolt::mirova::offline {

namespace {

// Whole degrees: the head-rotation controls of the plug-in move in whole degrees, and
// re-selecting impulse responses for sub-degree changes only costs time.
Rotation quantize(const Rotation& r)
{
    return {std::round(r.yaw), std::round(r.pitch), std::round(r.roll)};
}

// Drops the latency from the front and splits the aligned output: samples up to the
// input's length go straight to the sink, later ones (the tail) are kept until the loop
// knows how much of the tail to write.
class OutputStage {
public:
    OutputStage(unsigned long latencySamples, const SinkWrite& write, RenderStats& stats)
        : write_(write), stats_(stats), skip_(latencySamples)
    {
    }

    void setBodyFrames(long long frames) { bodyFrames_ = frames; }
    long long bodyWritten() const { return bodyWritten_; }
    const std::vector<float>* tail() const { return tail_; }

    void take(const float* left, const float* right, long long n)
    {
        long long offset = std::min<long long>(static_cast<long long>(skip_), n);
        skip_ -= static_cast<unsigned long>(offset);
        const long long toBody = std::min(n - offset, bodyFrames_ - bodyWritten_);
        if (toBody > 0) {
            emit(left + offset, right + offset, toBody);
            bodyWritten_ += toBody;
            offset += toBody;
        }
        tail_[0].insert(tail_[0].end(), left + offset, left + n);
        tail_[1].insert(tail_[1].end(), right + offset, right + n);
    }

    void emitTail(long long frames) { emit(tail_[0].data(), tail_[1].data(), frames); }

private:
    void emit(const float* left, const float* right, long long count)
    {
        if (count <= 0)
            return;
        const float* stereo[2] = {left, right};
        for (int ear = 0; ear < 2; ++ear) {
            EarStats& s = stats_.ears[ear];
            for (long long i = 0; i < count; ++i) {
                const float x = stereo[ear][i];
                s.peak = std::max(s.peak, std::fabs(x));
                s.sumSquares += static_cast<double>(x) * x;
            }
        }
        write_(stereo, count);
        stats_.outputFrames += count;
    }

    const SinkWrite& write_;
    RenderStats& stats_;
    unsigned long skip_;
    long long bodyFrames_ = std::numeric_limits<long long>::max();
    long long bodyWritten_ = 0;
    std::vector<float> tail_[2];
};

}  // namespace

RenderStats runRenderLoop(const RenderLoopConfig& config, IBlockRenderer& renderer, const SourceRead& read,
                          const SinkWrite& write, const ProgressReport& progress, const std::atomic<bool>* cancel)
{
    const auto block = static_cast<size_t>(config.blockSize);
    const int engineChannels = std::max(config.engineChannels, 2);
    std::vector<std::vector<float>> engineBuffers(static_cast<size_t>(engineChannels), std::vector<float>(block));
    std::vector<float*> enginePtrs;
    for (auto& b : engineBuffers)
        enginePtrs.push_back(b.data());

    const bool separateSource = config.sourceChannels != engineChannels;
    std::vector<std::vector<float>> sourceBuffers;
    std::vector<float*> sourcePtrs = enginePtrs;
    if (separateSource) {
        sourceBuffers.assign(static_cast<size_t>(std::max(config.sourceChannels, 1)), std::vector<float>(block));
        sourcePtrs.clear();
        for (auto& b : sourceBuffers)
            sourcePtrs.push_back(b.data());
    }

    const auto preRollBlocks =
        static_cast<unsigned long>(std::ceil(config.preRollSeconds * config.sampleRate / static_cast<double>(block)));
    const auto preRollFrames = static_cast<long long>(preRollBlocks * block);

    RenderStats stats;
    OutputStage output(config.latencySamples + static_cast<unsigned long>(preRollFrames), write, stats);
    Rotation lastRotation{};
    long long fedFrames = 0;

    auto checkCancel = [&] {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw RenderCancelledException();
    };
    auto rotateFor = [&](long long frame) {
        if (!config.headTrack)
            return;
        const double inputTime = static_cast<double>(std::max(frame - preRollFrames, 0LL)) / config.sampleRate;
        const Rotation r = quantize(config.headTrack->at(inputTime));
        if (r == lastRotation)
            return;
        renderer.setHeadRotation(r);
        lastRotation = r;
        ++stats.rotationChanges;
    };
    auto render = [&](unsigned long n) {
        rotateFor(fedFrames);
        renderer.process(enginePtrs.data(), n);
        fedFrames += static_cast<long long>(n);
        output.take(enginePtrs[0], enginePtrs[1], static_cast<long long>(n));
    };

    for (unsigned long b = 0; b < preRollBlocks; ++b) {
        for (auto& buffer : engineBuffers)
            std::fill(buffer.begin(), buffer.end(), 0.0f);
        render(static_cast<unsigned long>(block));
    }

    // Body: the whole input, in host blocks.
    for (;;) {
        checkCancel();
        const long long n = read(sourcePtrs.data(), static_cast<long long>(block));
        if (n <= 0)
            break;
        if (separateSource) {
            const int shared = std::min(config.sourceChannels, engineChannels);
            for (int c = 0; c < shared; ++c)
                std::copy_n(sourceBuffers[static_cast<size_t>(c)].begin(), n,
                            engineBuffers[static_cast<size_t>(c)].begin());
            for (int c = shared; c < engineChannels; ++c)
                std::fill_n(engineBuffers[static_cast<size_t>(c)].begin(), n, 0.0f);
        }
        stats.inputFrames += n;
        render(static_cast<unsigned long>(n));
        if (progress)
            progress(stats.inputFrames);
    }
    output.setBodyFrames(stats.inputFrames);

    // Tail: silence in until the last input samples are out and either the fixed tail
    // length is reached or the room has decayed below the threshold for quietSeconds.
    const auto rate = static_cast<double>(config.sampleRate);
    const long long fixedTail = config.tailSeconds ? std::llround(*config.tailSeconds * rate) : -1;
    const auto maxTail = fixedTail >= 0 ? fixedTail : std::llround(config.maxTailSeconds * rate);
    const auto quietFrames = std::llround(config.quietSeconds * rate);
    long long lastLoud = -1;  // tail index of the last sample above the threshold
    size_t scanned = 0;
    for (;;) {
        const auto produced = static_cast<long long>(output.tail()[0].size());
        const bool bodyDone = output.bodyWritten() >= stats.inputFrames;
        if (bodyDone && produced >= maxTail)
            break;
        if (bodyDone && fixedTail < 0 && produced - (lastLoud + 1) >= quietFrames)
            break;
        checkCancel();
        for (auto& b : engineBuffers)
            std::fill(b.begin(), b.end(), 0.0f);
        render(static_cast<unsigned long>(block));
        const std::vector<float>* tail = output.tail();
        for (; scanned < tail[0].size(); ++scanned)
            if (std::fabs(tail[0][scanned]) > config.quietThreshold || std::fabs(tail[1][scanned]) > config.quietThreshold)
                lastLoud = static_cast<long long>(scanned);
    }
    stats.tailFrames = fixedTail >= 0 ? fixedTail : std::min(lastLoud + 1, maxTail);
    output.emitTail(stats.tailFrames);
    return stats;
}

}  // namespace quolt::mirova::offline
