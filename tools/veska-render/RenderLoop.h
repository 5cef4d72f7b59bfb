#pragma once

// The offline render loop: feeds a source through a block renderer in host-sized blocks,
// exactly as a host would, drops the renderer's latency (and an optional silent pre-roll)
// from the front of the output and keeps rendering silence after the input ends until the
// room tail has decayed.

#include "tools/veska-render/HeadTrack.h"

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

namespace quolt::mirova::offline {

// The engine behind its parameter path, as the plug-in drives it on its audio thread.
class IBlockRenderer {
public:
    virtual ~IBlockRenderer() = default;
    // Queues a head rotation; it takes effect before the next process call.
    virtual void setHeadRotation(const Rotation& rotation) = 0;
    // Renders n ≤ block size samples in place; the stereo result is in channels 0 and 1.
    virtual void process(float** channels, unsigned long numSamples) = 0;
};

class RenderCancelledException : public std::runtime_error {
public:
    RenderCancelledException() : std::runtime_error("interrupted") {}
};

struct RenderLoopConfig {
    int sampleRate = 48000;
    unsigned long blockSize = 512;
    unsigned long latencySamples = 512;     // removed from the front of the output
    int engineChannels = 2;                 // loudspeaker count of the setup (>= 2)
    int sourceChannels = 2;                 // channels the source delivers (extra ones are dropped)
    // Silence rendered before the input and dropped, so that the ramps of the initial
    // parameter values (master gain, down-mix fade, …) have settled when the input starts.
    // Rounded up to whole blocks.
    double preRollSeconds = 0.0;
    std::optional<double> tailSeconds;      // fixed tail; unset: until decayed
    double maxTailSeconds = 30.0;           // cap of the decay search
    double quietSeconds = 0.5;              // silence that ends the decay search
    float quietThreshold = 1.0f / 16777216.0f;  // below one 24-bit step
    const HeadTrack* headTrack = nullptr;   // rotation over input time, applied per block
};

struct EarStats {
    float peak = 0.0f;       // linear
    double sumSquares = 0.0;
};

struct RenderStats {
    long long inputFrames = 0;
    long long outputFrames = 0;  // input frames + tail frames
    long long tailFrames = 0;
    EarStats ears[2];
    unsigned long rotationChanges = 0;
};

// Reads up to `frames` frames into planar buffers of sourceChannels channels; 0 at the end.
using SourceRead = std::function<long long(float* const* channels, long long frames)>;
// Receives the aligned stereo output in order.
using SinkWrite = std::function<void(const float* const* stereo, long long frames)>;
// Input frames consumed so far (called once per block).
using ProgressReport = std::function<void(long long inputFrames)>;

RenderStats runRenderLoop(const RenderLoopConfig& config, IBlockRenderer& renderer, const SourceRead& read,
                          const SinkWrite& write, const ProgressReport& progress = {},
                          const std::atomic<bool>* cancel = nullptr);

}  // namespace quolt::mirova::offline
