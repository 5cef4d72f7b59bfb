#pragma once

#include "core/EngineHandler.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quolt::mirova::core {

class IEngineManager : public IAnalyzerHolder {
public:
    virtual void prepareToPlay(double sampleRate, int blockSize, unsigned long setupIndex,
                               const std::string& hpcModel) = 0;
    virtual void reload(unsigned long setupIndex, const std::string& hpcModel) = 0;
    virtual void releaseResources() = 0;
    virtual bool isEngineLoaded() const = 0;
    // The last build since a prepare finished without an engine (its data could not be read), and
    // no release came since. A build under way is not a failure.
    virtual bool buildFailed() const = 0;
    // Builds again what the last, failed build tried; nothing when there was no such build. Build
    // threads only, as reload.
    virtual void retry() = 0;
    // The setup of the engine last published by a prepare or successful reload, or null before the
    // first prepare.
    virtual const engine::SpeakerSetup* getSpeakerSetup() const = 0;
    // Audio thread: renders with the current engine when there is one and the buffer holds a
    // channel for each of its loudspeakers; returns whether it rendered (else the buffer is as given).
    virtual bool process(float** channels, unsigned long channelCount, unsigned long numSamples,
                         bool bypass) noexcept = 0;
};

// Decides when an engine is built, replaced and dropped. Builds run on the calling thread (prepare,
// or the thread that runs reloads) outside the lock the audio-thread-facing calls take, one at a
// time; a reload whose prepare or release was overtaken while it built is dropped. process() runs
// on the audio thread and never waits for them, and releaseResources() may be called there too:
// it only unpublishes.
//
// Swap: the new handler is published atomically. A replaced handler stops listening at once but is
// freed only when the audio thread cannot be using it any more: each process() call moves an epoch
// counter to odd on entry and to even on exit, and a retired handler is freed by a later prepare,
// reload or collectRetired() (never by release, which a host may call on its audio thread) once
// the counter is even or has moved since the retirement.
class EngineManager final : public IEngineManager {
public:
    EngineManager(std::unique_ptr<IState> state, const IParameterSpecSet& specs,
                  const std::vector<engine::SpeakerSetup>& setups, IYprValue& headRotation,
                  IIntValue& itdScaleFactor, IBoolValue& lfeGainBoost, const IFactory& factory);
    ~EngineManager() override;

    engine::IAnalyzer* getAnalyzer() const override;
    void prepareToPlay(double sampleRate, int blockSize, unsigned long setupIndex, const std::string& hpcModel) override;
    void reload(unsigned long setupIndex, const std::string& hpcModel) override;
    void releaseResources() override;
    bool isEngineLoaded() const override;
    bool buildFailed() const override;
    void retry() override;
    const engine::SpeakerSetup* getSpeakerSetup() const override;
    // Audio thread: no lock, no allocation, no wait.
    bool process(float** channels, unsigned long channelCount, unsigned long numSamples,
                 bool bypass) noexcept override;

    // Frees retired handlers that the audio thread has left; call from a non-audio thread.
    void collectRetired();
    // Waits until the published engine's rotation IRs are prepared (true without an engine); for
    // tests and measurements.
    bool waitForPreparedIrs(std::chrono::milliseconds timeout) const;
    std::size_t retiredCount() const;

private:
    struct Retired {
        std::shared_ptr<EngineHandler> handler;
        std::uint64_t epoch;
    };

    struct Config {
        double sampleRate = 0.0;
        int blockSize = 0;
        std::uint64_t generation = 0;
        bool released = true;
    };

    std::shared_ptr<EngineHandler> build(const Config& config, unsigned long setupIndex, const std::string& hpcModel);
    // Publishes next (null unpublishes) with its setup and retires the previous handler.
    void replaceLocked(std::shared_ptr<EngineHandler> next, const engine::SpeakerSetup* setup);
    // Takes the retired handlers the audio thread has left; the caller frees them outside the lock.
    std::vector<Retired> takeCollectableLocked();

    std::unique_ptr<IState> state;
    const IParameterSpecSet& specs;
    const std::vector<engine::SpeakerSetup>& setups;
    IYprValue& headRotation;
    IIntValue& itdScaleFactor;
    IBoolValue& lfeGainBoost;
    const IFactory& factory;

    // Held for a whole build, so builds never overlap; taken before lifecycle.
    std::mutex building;
    // Held briefly: configuration, publication and the retired list.
    mutable std::mutex lifecycle;
    Config config;
    std::shared_ptr<EngineHandler> handler;
    // What handler was built for, or what the failed build tried.
    unsigned long handlerSetupIndex = 0;
    std::string handlerModel;
    bool failed = false;
    std::vector<Retired> retired;

    std::atomic<EngineHandler*> published{nullptr};
    std::atomic<const engine::SpeakerSetup*> currentSetup{nullptr};
    std::atomic<std::uint64_t> processEpoch{0};
};

} // namespace quolt::mirova::core
