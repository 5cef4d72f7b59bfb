#include "core/EngineManager.h"

#include "core/IFactory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <thread>
#include <utility>

namespace quolt::mirova::core {

namespace {

// An engine is some hundred MB in blocks that the allocator would otherwise keep for the next one:
// the process's resident memory would swing by an engine at every rebuild.
void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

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
    // A release on the audio thread retires without allocating.
    retired.reserve(16);
}

EngineManager::~EngineManager()
{
    std::lock_guard buildLock(building);
    std::lock_guard lock(lifecycle);
    replaceLocked(nullptr, currentSetup.load());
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
    std::lock_guard buildLock(building);
    Config next;
    {
        std::lock_guard lock(lifecycle);
        config = {sampleRate_, blockSize_, config.generation + 1, false};
        next = config;
    }
    auto built = build(next, setupIndex, hpcModel);
    {
        std::lock_guard lock(lifecycle);
        // A release that came while this built overtakes it.
        if (config.generation == next.generation) {
            failed = built == nullptr;
            replaceLocked(std::move(built), setupIndex < setups.size() ? &setups[setupIndex] : nullptr);
            handlerSetupIndex = setupIndex;
            handlerModel = hpcModel;
        }
    }
    collectRetired();
}

void EngineManager::reload(unsigned long setupIndex, const std::string& hpcModel)
{
    std::lock_guard buildLock(building);
    Config current;
    {
        std::lock_guard lock(lifecycle);
        current = config;
        // Marks that coalesced back to what plays, or a prepare that came first, leave nothing to
        // do; released, or never prepared, there is nothing to reload.
        if (current.released || (handler && handlerSetupIndex == setupIndex && handlerModel == hpcModel)) {
            return;
        }
    }
    auto built = build(current, setupIndex, hpcModel);
    {
        std::lock_guard lock(lifecycle);
        if (config.generation == current.generation) {
            // A failed build drops the engine but keeps the setup of the last one.
            const engine::SpeakerSetup* setup = built ? &setups[setupIndex] : currentSetup.load();
            failed = built == nullptr;
            replaceLocked(std::move(built), setup);
            handlerSetupIndex = setupIndex;
            handlerModel = hpcModel;
        }
    }
    collectRetired();
}

void EngineManager::releaseResources()
{
    std::lock_guard lock(lifecycle);
    ++config.generation;
    config.released = true;
    failed = false;
    replaceLocked(nullptr, currentSetup.load());
}

bool EngineManager::isEngineLoaded() const { return published.load() != nullptr; }

bool EngineManager::buildFailed() const
{
    std::lock_guard lock(lifecycle);
    return failed;
}

void EngineManager::retry()
{
    unsigned long setupIndex = 0;
    std::string model;
    {
        std::lock_guard lock(lifecycle);
        if (!failed) {
            return;
        }
        setupIndex = handlerSetupIndex;
        model = handlerModel;
    }
    // Without an engine, a reload of the same choices builds.
    reload(setupIndex, model);
}

const engine::SpeakerSetup* EngineManager::getSpeakerSetup() const { return currentSetup.load(); }

bool EngineManager::process(float** channels, unsigned long channelCount, unsigned long numSamples,
                            bool bypass) noexcept
{
    processEpoch.fetch_add(1); // odd: inside
    bool rendered = false;
    // The engine is checked, not the setup: a handler built for another setup may still be the
    // published one, and it reads and writes a channel per loudspeaker.
    if (EngineHandler* current = published.load(); current != nullptr && current->getSpeakerCount() <= channelCount) {
        current->process(channels, numSamples, bypass);
        rendered = true;
    }
    processEpoch.fetch_add(1);
    return rendered;
}

void EngineManager::collectRetired()
{
    bool freed = false;
    {
        std::vector<Retired> collectable;
        {
            std::lock_guard lock(lifecycle);
            collectable = takeCollectableLocked();
        }
        freed = !collectable.empty();
    }
    if (freed) {
        returnFreedMemory();
    }
}

bool EngineManager::waitForPreparedIrs(std::chrono::milliseconds timeout) const
{
    std::shared_ptr<EngineHandler> current;
    {
        std::lock_guard lock(lifecycle);
        current = handler;
    }
    return current == nullptr || current->waitForPreparedIrs(timeout);
}

std::size_t EngineManager::retiredCount() const
{
    std::lock_guard lock(lifecycle);
    return retired.size();
}

std::shared_ptr<EngineHandler> EngineManager::build(const Config& with, unsigned long setupIndex,
                                                    const std::string& hpcModel)
{
    if (setupIndex >= setups.size() || with.blockSize <= 0) {
        return nullptr;
    }
    return factory.createEngineHandler(with.sampleRate, static_cast<unsigned long>(with.blockSize), *state, specs,
                                       setups[setupIndex].speakers, headRotation, itdScaleFactor, lfeGainBoost,
                                       hpcModel);
}

void EngineManager::replaceLocked(std::shared_ptr<EngineHandler> next, const engine::SpeakerSetup* setup)
{
    std::shared_ptr<EngineHandler> previous = std::move(handler);
    handler = std::move(next);
    published.store(handler.get());
    currentSetup.store(setup);
    if (previous) {
        previous->disconnect();
        // Read after the store: an even value means the audio thread is outside process and will
        // see the new handler on its next entry.
        retired.push_back({std::move(previous), processEpoch.load()});
    }
}

std::vector<EngineManager::Retired> EngineManager::takeCollectableLocked()
{
    const std::uint64_t now = processEpoch.load();
    std::vector<Retired> collectable;
    for (auto& r : retired) {
        if (r.epoch % 2 == 0 || r.epoch != now) {
            collectable.push_back(std::move(r));
        }
    }
    std::erase_if(retired, [](const Retired& r) { return r.handler == nullptr; });
    return collectable;
}

} // namespace quolt::mirova::core
