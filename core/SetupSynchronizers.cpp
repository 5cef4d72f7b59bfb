/*
 * Ties the speaker setup and HPC model choices to engine rebuilds and to the setup-valid flag.
 * ReloadSynchronizer either rebuilds on the caller's thread or records changes as bits in an
 * atomic mask. runPending later consumes that mask and rebuilds from whatever the choices hold at
 * that moment. SpeakerSetupValidationSynchronizer recomputes a shared atomic flag whenever the
 * setup or the input channel count changes. Both use the same test: a setup can be fed only when
 * the input has at least as many channels as it has speakers.
 */
#include "core/SetupSynchronizers.h"

#include "engine/params/ParameterSpecSet.h"

#include <stdexcept>
#include <utility>

namespace quolt::mirova::core {

namespace {

bool inputCanFeed(int channelCount, const engine::SpeakerSetup& setup)
{
    // A negative count is rejected before the cast, which would otherwise wrap it to a huge
    // unsigned value. For example, 6 channels cannot feed an 8-speaker setup.
    return channelCount >= 0 && static_cast<std::size_t>(channelCount) >= setup.speakers.size();
}

} // namespace

ReloadSynchronizer::ReloadSynchronizer(std::unique_ptr<IChoiceValue<unsigned long>> setupChoice_,
                                       std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice_,
                                       IEngineManager& engineManager_, IIntValue& inputChannelCount_,
                                       const std::vector<engine::SpeakerSetup>& setups_,
                                       const std::vector<std::string>& hpcModelNames_, std::function<void()> scheduleBuild_)
    : setupChoice(std::move(setupChoice_)),
      hpcModelChoice(std::move(hpcModelChoice_)),
      engineManager(engineManager_),
      inputChannelCount(inputChannelCount_),
      setups(setups_),
      hpcModelNames(hpcModelNames_),
      scheduleBuild(std::move(scheduleBuild_))
{
    // Two listener objects are needed because both choices use the same listener type, and a
    // single valueChanged override could not tell which choice changed.
    setupChoice->addListener(&setupListener);
    hpcModelChoice->addListener(&hpcModelListener);
}

ReloadSynchronizer::~ReloadSynchronizer()
{
    hpcModelChoice->removeListener(&hpcModelListener);
    setupChoice->removeListener(&setupListener);
}

void ReloadSynchronizer::runPending()
{
    // Taking and clearing the marks in one atomic step means a change marked while this build runs
    // stays set for the next call. For example, marks 3 with an accepted setup gives one build:
    // the return skips the model step because reloadForSetup already read the current model
    // choice.
    const unsigned marks = pending.exchange(0);
    // In the order a setup change followed by a model change would have had: the model change
    // rebuilds with the current setup even when the setup itself was refused.
    if ((marks & setupPending) != 0 && reloadForSetup(setupChoice->get())) {
        return;
    }
    if ((marks & hpcModelPending) != 0) {
        reloadForHpcModel(hpcModelChoice->get());
    }
}

bool ReloadSynchronizer::hasPending() const { return pending.load() != 0; }

void ReloadSynchronizer::discardPending() { pending.store(0); }

void ReloadSynchronizer::setupChanged(unsigned long setupIndex)
{
    // An empty function means no scheduler was given, so the rebuild runs here on the calling
    // thread.
    if (!scheduleBuild) {
        reloadForSetup(setupIndex);
    } else {
        // fetch_or only sets a bit, so repeated changes before the build collapse into one mark.
        pending.fetch_or(setupPending);
        scheduleBuild();
    }
}

void ReloadSynchronizer::hpcModelChanged(unsigned long modelIndex)
{
    if (!scheduleBuild) {
        reloadForHpcModel(modelIndex);
    } else {
        pending.fetch_or(hpcModelPending);
        scheduleBuild();
    }
}

bool ReloadSynchronizer::reloadForSetup(unsigned long setupIndex)
{
    if (setupIndex >= setups.size() || !inputCanFeed(inputChannelCount.get(), setups[setupIndex])) {
        return false;
    }
    // Without an engine (its last build failed) a change builds too: the new choice may be readable.
    // Unprepared or released, the manager ignores the reload.
    if (hpcModelNames.empty()) {
        return false;
    }
    // The model comes from the model choice as it is now, so this one build also serves a pending
    // model mark.
    engineManager.reload(setupIndex, selectHpcModel(hpcModelNames, hpcModelChoice->get()));
    return true;
}

void ReloadSynchronizer::reloadForHpcModel(unsigned long modelIndex)
{
    if (!hpcModelNames.empty()) {
        // Rebuilds with the setup choice as it is now, not with any index carried by an earlier
        // mark.
        engineManager.reload(setupChoice->get(), selectHpcModel(hpcModelNames, modelIndex));
    }
}

SpeakerSetupValidationSynchronizer::SpeakerSetupValidationSynchronizer(
    std::unique_ptr<IChoiceValue<unsigned long>> setupChoice_, const std::vector<engine::SpeakerSetup>& setups_,
    IIntValue& inputChannelCount_, std::atomic<bool>& speakerSetupValid_)
    : setupChoice(std::move(setupChoice_)),
      setups(setups_),
      inputChannelCount(inputChannelCount_),
      speakerSetupValid(speakerSetupValid_)
{
    // Validating before the listeners are added sets the flag from the start, and if it throws, no
    // listener is left registered.
    validate();
    setupChoice->addListener(this);
    inputChannelCount.addListener(this);
}

SpeakerSetupValidationSynchronizer::~SpeakerSetupValidationSynchronizer()
{
    inputChannelCount.removeListener(this);
    setupChoice->removeListener(this);
}

void SpeakerSetupValidationSynchronizer::valueChanged(unsigned long) { validate(); }

void SpeakerSetupValidationSynchronizer::valueChanged(int) { validate(); }

void SpeakerSetupValidationSynchronizer::validate()
{
    const unsigned long index = setupChoice->get();
    if (index >= setups.size()) {
        throw std::out_of_range("speaker setup index out of bounds for available speaker setups.");
    }
    // Overwrites the flag with the fresh test; the previous value is discarded.
    speakerSetupValid.exchange(inputCanFeed(inputChannelCount.get(), setups[index]));
}

} // namespace quolt::mirova::core
