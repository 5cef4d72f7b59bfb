#pragma once

#include "core/EngineHandler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quolt::mirova::core {

class IEngineManager : public IAnalyzerHolder, public engine::IProcessor {
public:
    virtual void prepareToPlay(double sampleRate, int blockSize, unsigned long setupIndex,
                               const std::string& hpcModel) = 0;
    virtual void reload(unsigned long setupIndex, const std::string& hpcModel) = 0;
    virtual void releaseResources() = 0;
    virtual bool isEngineLoaded() const = 0;
    // The setup of the last prepare or successful reload, or null before the first prepare.
    virtual const engine::SpeakerSetup* getSpeakerSetup() const = 0;
};

// Decides when an engine is built, replaced and dropped. Builds run on the calling thread (prepare,
// release, or whichever thread changes the setup or headphone model) and are serialised among
// themselves; process() runs on the audio thread and never waits for them.
//
// Swap: the new handler is published atomically. A replaced handler stops listening at once but is
// freed only when the audio thread cannot be using it any more: each process() call moves an epoch
// counter to odd on entry and to even on exit, and a retired handler is freed by a later build,
// release or collectRetired() once the counter is even or has moved since the retirement.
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
    const engine::SpeakerSetup* getSpeakerSetup() const override;
    // Audio thread: no lock, no allocation, no wait.
    void process(float** channels, unsigned long numSamples, bool bypass) noexcept override;

    // Frees retired handlers that the audio thread has left; call from a non-audio thread.
    void collectRetired();
    std::size_t retiredCount() const;

private:
    struct Retired {
        std::shared_ptr<EngineHandler> handler;
        std::uint64_t epoch;
    };

    std::shared_ptr<EngineHandler> build(unsigned long setupIndex, const std::string& hpcModel);
    void replace(std::shared_ptr<EngineHandler> next);
    void collectRetiredLocked();

    std::unique_ptr<IState> state;
    const IParameterSpecSet& specs;
    const std::vector<engine::SpeakerSetup>& setups;
    IYprValue& headRotation;
    IIntValue& itdScaleFactor;
    IBoolValue& lfeGainBoost;
    const IFactory& factory;

    mutable std::mutex lifecycle;
    double sampleRate = 0.0;
    int blockSize = 0;
    std::shared_ptr<EngineHandler> handler;
    std::vector<Retired> retired;

    std::atomic<EngineHandler*> published{nullptr};
    std::atomic<const engine::SpeakerSetup*> currentSetup{nullptr};
    std::atomic<std::uint64_t> processEpoch{0};
};

} // namespace quolt::mirova::core
