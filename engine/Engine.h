#pragma once
// The binaural renderer for one speaker setup at one sample rate and block
// size. Built on a non-audio thread (it reads the data files); afterwards
// process and every manipulator run on the audio thread and allocate, lock
// and throw nothing. Levels may be read from any thread.

#include "engine/CircularBuffer.h"
#include "engine/CrossFader.h"
#include "engine/IEngine.h"
#include "engine/Latency.h"
#include "engine/setups/SpeakerSetups.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct px_channels;
struct px_down_mix_channels;
struct px_hpc_processor;
struct px_pbrir_loader;

namespace quolt::mirova::engine {


class Engine final : public IEngine {
public:
    // Raises the exceptions of EngineExceptions.h; a setup with fewer than two
    // loudspeakers raises SpeakerSetupTooSmallException before anything is built.
    Engine(double sampleRate, unsigned long blockSize, const IPath& path, const std::vector<Speaker>& speakers,
           const std::string& hpcModel);
    ~Engine() override;

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::vector<Level> getInputLevels() const override;
    std::vector<Level> getOutputLevels() const override;

    void setChannelState(unsigned long channel, ChannelState state) noexcept override;
    void setHpcFilterOn(bool on) noexcept override;
    void setHpcLowshelfGain(float gainDb) noexcept override;
    void setHpcHighshelfGain(float gainDb) noexcept override;
    void setAmbience(int ambience) noexcept override;
    void setItdScaleFactor(int percent) noexcept override;
    void setMasterGain(float gainDb) noexcept override;
    void setHeadRotation(float yaw, float pitch, float roll) noexcept override;
    void setLfe10DbGainEnabled(bool enabled) noexcept override;
    void setItuDownMixEnabled(bool enabled) noexcept override;

    void process(float** channels, unsigned long numSamples, bool bypass) noexcept override;

    // Waits until the IRs that head rotations can select are transformed
    // (they are prepared in the background after construction).
    bool waitForPreparedIrs(std::chrono::milliseconds timeout) const override;
    void startFromHeadRotation(float yaw, float pitch, float roll) override;

    int getSampleRate() const noexcept { return sampleRate_; }
    unsigned long getBlockSize() const noexcept { return blockSize_; }
    std::size_t getSpeakerCount() const noexcept { return speakers_.size(); }

private:
    struct HandedOver {
        const float* direct = nullptr;
        const float* room = nullptr;
    };
    struct Resources;

    void processInternal(float** work, std::size_t n) noexcept;
    // Selects and hands over the IRs of every loudspeaker for the current head
    // rotation. With raiseOnFailure a failed lookup raises; otherwise the
    // loudspeaker keeps its previous IRs.
    // Hands the IRs of the current rotation to the channels. Building, it
    // raises a data failure and transforms what is not prepared; on the audio
    // thread it keeps a channel as it is while its IRs are still being
    // prepared. Returns whether every channel got its IRs.
    bool selectIrs(bool building);
    void prepareIrs();
    void storeLevel(std::atomic<std::uint64_t>& slot, float rms, float peak) noexcept;

    int sampleRate_;
    unsigned long blockSize_;
    std::size_t peakHold_;
    std::size_t rmsWindow_;
    std::string hpcPath_;
    std::string hrirPath_;
    std::string pbrirPath_;
    std::vector<Speaker> speakers_;
    std::vector<HandedOver> handedOver_;
    // A rotation set since the last block: its IRs are selected once, as the next block starts,
    // however many rotations a tracker sent in between.
    bool rotationPending_ = false;
    std::unique_ptr<std::atomic<std::uint64_t>[]> inputLevels_;
    std::atomic<std::uint64_t> outputLevels_[2];
    std::unique_ptr<Resources> r_;
};

// Builds an engine; the caller owns it exclusively.
std::unique_ptr<IEngine> createEngine(double sampleRate, unsigned long blockSize, const IPath& path,
                                      const std::vector<Speaker>& speakers, const std::string& hpcModel);

// Internal block size N for a host block size, which is the engine's delay in
// samples: the block size itself when it is a power of two, else the next
// power of two above it.
unsigned long getLatencySamples(unsigned long hostBlockSize);

// Headphone model names of the HPC file, in file order. Raises the engine's
// exception for a failed read (FlatbufferDatFileNotFoundException when the file
// is missing).
std::vector<std::string> getAvailableHpcModels(const IPath& path);

}  // namespace quolt::mirova::engine
