#pragma once

#include "core/IParameterUpdater.h"
#include "core/IServices.h"
#include "core/IState.h"
#include "core/IValues.h"
#include "engine/IEngine.h"
#include "engine/setups/SpeakerSetups.h"
#include "engine/params/IParameterSpecSet.h"
#include "engine/params/Message.h"

#include <boost/lockfree/queue.hpp>

#include <cstddef>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quolt::mirova::core {

class IFactory;

class IAnalyzerHolder {
public:
    virtual ~IAnalyzerHolder() = default;
    // The level analyzer of the current engine, or null while no engine is loaded.
    virtual engine::IAnalyzer* getAnalyzer() const = 0;
};

// Turns every value that the engine consumes into queued messages: host parameters through the
// state, the LFE boost and ITD scale factor from the preferences, and the head rotation. Queues the
// current value of each at construction, so a new engine starts from the present settings.
class StateSynchronizer final : public ISynchronizer {
public:
    StateSynchronizer(const IFactory& factory, IState& state, const IParameterSpecSet& specs,
                      IParameterUpdater& updater, IYprValue& headRotation, IIntValue& itdScaleFactor,
                      IBoolValue& lfeGainBoost);

private:
    std::vector<std::unique_ptr<ISynchronizer>> synchronizers;
};

// One engine with its message queue. Producers on any thread call update(); the audio thread alone
// calls process(), which applies the queued messages and then renders. Neither blocks or
// allocates; a full queue drops the newest message.
class EngineHandler final : public IParameterUpdater, public IAnalyzerHolder, public engine::IProcessor {
public:
    static constexpr std::size_t queueCapacity = 1024;

    // Builds the engine through the factory (its failures propagate) and then the state synchronizer.
    EngineHandler(const IFactory& factory, double sampleRate, unsigned long blockSize, IState& state,
                  const IParameterSpecSet& specs, const std::vector<engine::Speaker>& speakers,
                  IYprValue& headRotation, IIntValue& itdScaleFactor, IBoolValue& lfeGainBoost,
                  const std::string& hpcModel);
    ~EngineHandler() override;

    void update(unsigned long idHash, float value) override;
    // Waits until the engine's rotation IRs are prepared; for tests and measurements.
    bool waitForPreparedIrs(std::chrono::milliseconds timeout) const { return engine->waitForPreparedIrs(timeout); }
    engine::IAnalyzer* getAnalyzer() const override;
    // The engine reads and writes one channel per loudspeaker.
    std::size_t getSpeakerCount() const noexcept { return speakerCount; }
    // Audio thread. Messages are applied in bypass too.
    void process(float** channels, unsigned long numSamples, bool bypass) noexcept override;

    // Stops listening to the values (the engine stays usable). Called when the handler is retired,
    // so a handler waiting to be freed no longer reacts to changes.
    void disconnect();

private:
    using Queue = boost::lockfree::queue<Message, boost::lockfree::capacity<queueCapacity>>;

    std::unique_ptr<Queue> queue;
    std::unique_ptr<engine::IEngine> engine;
    const std::size_t speakerCount;
    const IParameterSpecSet& specs;
    std::unique_ptr<StateSynchronizer> synchronizer;
};

} // namespace quolt::mirova::core
