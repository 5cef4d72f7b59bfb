#include "core/EngineManager.h"

#include "core/IFactory.h"

#include <thread>
#include <utility>

namespace quolt::mirova::core {

EngineManager::EngineManager(std::unique_ptr<IState> state_, const IParameterSpecSet& specs_,
                             const std::vector<engine::SpeakerSetup>& setups_, IYprValue& headRotation_,
                             IIntValue& itdScaleFactor_, IBoolValue& lfeGainBoost_, const IFactory& factory_)
    : state(std::move(state_)),
      specs(specs_),
      setups(setups_),
      headRotation(headRotation_),
      itdScaleFactor(itdScaleFactor_),
      lfeGainBoost(lfeGainBoost_),
      factory(factory_)
{
}

EngineManager::~EngineManager()
{
    std::lock_guard lock(lifecycle);
    replace(nullptr);
    // The host has stopped calling process by now; wait out a call that might still be running.
    while (processEpoch.load() % 2 != 0) {
        std::this_thread::yield();
    }
    retired.clear();
}

engine::IAnalyzer* EngineManager::getAnalyzer() const
{
    std::lock_guard lock(lifecycle);
    return handler ? handler->getAnalyzer() : nullptr;
}

void EngineManager::prepareToPlay(double sampleRate_, int blockSize_, unsigned long setupIndex,
                                  const std::string& hpcModel)
{
    std::lock_guard lock(lifecycle);
    sampleRate = sampleRate_;
    blockSize = blockSize_;
    currentSetup.store(setupIndex < setups.size() ? &setups[setupIndex] : nullptr);
    replace(build(setupIndex, hpcModel));
}

void EngineManager::reload(unsigned long setupIndex, const std::string& hpcModel)
{
    std::lock_guard lock(lifecycle);
    auto next = build(setupIndex, hpcModel);
    if (next) {
        currentSetup.store(&setups[setupIndex]);
    }
    replace(std::move(next));
}

void EngineManager::releaseResources()
{
    std::lock_guard lock(lifecycle);
    replace(nullptr);
}

bool EngineManager::isEngineLoaded() const { return published.load() != nullptr; }

const engine::SpeakerSetup* EngineManager::getSpeakerSetup() const { return currentSetup.load(); }

void EngineManager::process(float** channels, unsigned long numSamples, bool bypass) noexcept
{
    processEpoch.fetch_add(1); // odd: inside
    if (EngineHandler* current = published.load()) {
        current->process(channels, numSamples, bypass);
    }
    processEpoch.fetch_add(1);
}

void EngineManager::collectRetired()
{
    std::lock_guard lock(lifecycle);
    collectRetiredLocked();
}

std::size_t EngineManager::retiredCount() const
{
    std::lock_guard lock(lifecycle);
    return retired.size();
}

std::shared_ptr<EngineHandler> EngineManager::build(unsigned long setupIndex, const std::string& hpcModel)
{
    if (setupIndex >= setups.size() || blockSize <= 0) {
        return nullptr;
    }
    return factory.createEngineHandler(sampleRate, static_cast<unsigned long>(blockSize), *state, specs,
                                       setups[setupIndex].speakers, headRotation, itdScaleFactor, lfeGainBoost,
                                       hpcModel);
}

void EngineManager::replace(std::shared_ptr<EngineHandler> next)
{
    std::shared_ptr<EngineHandler> previous = std::move(handler);
    handler = std::move(next);
    published.store(handler.get());
    if (previous) {
        previous->disconnect();
        // Read after the store: an even value means the audio thread is outside process and will
        // see the new handler on its next entry.
        retired.push_back({std::move(previous), processEpoch.load()});
    }
    collectRetiredLocked();
}

void EngineManager::collectRetiredLocked()
{
    const std::uint64_t now = processEpoch.load();
    std::erase_if(retired, [now](const Retired& r) { return r.epoch % 2 == 0 || r.epoch != now; });
}

} // namespace quolt::mirova::core
