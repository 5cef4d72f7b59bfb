/*
 * Connects an engine to the values it consumes. StateSynchronizer pushes the current value of
 * every parameter spec into the updater and keeps one synchronizer per value. EngineHandler is
 * that updater: it queues each value as a message, and process applies the messages on the audio
 * thread before rendering. The engine is created and started from the head rotation before the
 * synchronizer exists, so no value is queued for a handler without an engine.
 */
#include "core/EngineHandler.h"

#include "core/IFactory.h"
#include "engine/params/ParameterIds.h"

#include <stdexcept>

namespace quolt::mirova::core {

StateSynchronizer::StateSynchronizer(const IFactory& factory, IState& state, const IParameterSpecSet& specs,
                                     IParameterUpdater& updater, IYprValue& headRotation,
                                     IIntValue& itdScaleFactor, IBoolValue& lfeGainBoost)
{
    // Yaw, pitch and roll are grouped, so one synchronizer serves all three hashes.
    const HeadRotationParameterHashes rotation = specs.getHeadRotationParameterHashes();
    specs.onAllParameterSpecs([&](const ParameterSpec& spec) {
        if (spec.idHash == rotation.yaw) {
            // The current rotation first: an engine rebuilt while the head is turned must not
            // render straight ahead until the head next moves.
            const IYprValue::Angles angles = headRotation.get();
            updater.update(rotation.yaw, angles.yaw);
            updater.update(rotation.pitch, angles.pitch);
            updater.update(rotation.roll, angles.roll);
            synchronizers.push_back(
                factory.createExternalHeadRotationParameterSynchronizer(headRotation, updater, rotation));
        } else if (spec.idHash == rotation.pitch || spec.idHash == rotation.roll) {
            // Covered by the yaw entry.
        } else if (spec.id == params::lfeLevel) {
            // The boolean boost travels as a float like every queued value: true becomes 1.0f and
            // false becomes 0.0f.
            updater.update(spec.idHash, lfeGainBoost.get() ? 1.0f : 0.0f);
            synchronizers.push_back(factory.createExternalBoolParameterSynchronizer(lfeGainBoost, updater, spec.idHash));
        } else if (spec.id == params::itdScaleFactor) {
            // The integer scale factor is sent as a float; for example, 105 percent is queued as
            // 105.0f.
            updater.update(spec.idHash, static_cast<float>(itdScaleFactor.get()));
            synchronizers.push_back(
                factory.createExternalIntParameterSynchronizer(itdScaleFactor, updater, spec.idHash));
        } else {
            // Every other spec is read through a parameter of the host state and forwarded by its
            // hash.
            synchronizers.push_back(
                factory.createParameterSynchronizer(factory.createParameter(state, spec.id), spec.idHash, updater));
        }
    });
}

EngineHandler::EngineHandler(const IFactory& factory, double sampleRate, unsigned long blockSize, IState& state,
                             const IParameterSpecSet& specs_, const std::vector<engine::Speaker>& speakers,
                             IYprValue& headRotation, IIntValue& itdScaleFactor, IBoolValue& lfeGainBoost,
                             const std::string& hpcModel)
    : queue(std::make_unique<Queue>()),
      engine(factory.createEngine(blockSize, speakers, hpcModel, sampleRate)),
      speakerCount(speakers.size()),
      specs(specs_)
{
    // A factory that yields null becomes an exception, so construction fails rather than leaving a
    // handler whose process would dereference no engine.
    if (!engine) {
        throw std::runtime_error("no engine");
    }
    const IYprValue::Angles angles = headRotation.get();
    engine->startFromHeadRotation(angles.yaw, angles.pitch, angles.roll);
    synchronizer = std::make_unique<StateSynchronizer>(factory, state, specs, *this, headRotation, itdScaleFactor,
                                                       lfeGainBoost);
}

EngineHandler::~EngineHandler() = default;

void EngineHandler::update(unsigned long idHash, float value)
{
    // bounded_push never allocates; when the ring is full the message is dropped.
    queue->bounded_push(Message{idHash, value});
}

engine::IAnalyzer* EngineHandler::getAnalyzer() const { return engine.get(); }

void EngineHandler::process(float** channels, unsigned long numSamples, bool bypass) noexcept
{
    Message message;
    // Drains everything queued before rendering, so this block already plays with the newest
    // values.
    while (queue->pop(message)) {
        try {
            specs.getParameterSpec(message.idHash).apply(*engine, message);
        } catch (...) {
            // Only the spec set's own hashes are queued; anything else is dropped here rather
            // than let out of the audio callback.
        }
    }
    engine->process(channels, numSamples, bypass);
}

// Destroying the synchronizer destroys every per-value synchronizer it owns. The queue and engine
// remain, so process still works afterwards.
void EngineHandler::disconnect() { synchronizer.reset(); }

} // namespace quolt::mirova::core
