#include "core/SetupSynchronizers.h"

#include <stdexcept>
#include <utility>

namespace quolt::mirova::core {

namespace {

bool inputCanFeed(int channelCount, const engine::SpeakerSetup& setup)
{
    return channelCount >= 0 && static_cast<std::size_t>(channelCount) >= setup.speakers.size();
}

} // namespace

ReloadSynchronizer::ReloadSynchronizer(std::unique_ptr<IChoiceValue<unsigned long>> setupChoice_,
                                       std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice_,
                                       IEngineManager& engineManager_, IIntValue& inputChannelCount_,
                                       const std::vector<engine::SpeakerSetup>& setups_,
                                       const std::vector<std::string>& hpcModelNames_)
    : setupChoice(std::move(setupChoice_)),
      hpcModelChoice(std::move(hpcModelChoice_)),
      engineManager(engineManager_),
      inputChannelCount(inputChannelCount_),
      setups(setups_),
      hpcModelNames(hpcModelNames_)
{
    setupChoice->addListener(&setupListener);
    hpcModelChoice->addListener(&hpcModelListener);
}

ReloadSynchronizer::~ReloadSynchronizer()
{
    hpcModelChoice->removeListener(&hpcModelListener);
    setupChoice->removeListener(&setupListener);
}

void ReloadSynchronizer::setupChanged(unsigned long setupIndex)
{
    if (setupIndex >= setups.size() || !inputCanFeed(inputChannelCount.get(), setups[setupIndex])) {
        return;
    }
    const unsigned long modelIndex = hpcModelChoice->get();
    if (engineManager.isEngineLoaded() && modelIndex < hpcModelNames.size()) {
        engineManager.reload(setupIndex, hpcModelNames[modelIndex]);
    }
}

void ReloadSynchronizer::hpcModelChanged(unsigned long modelIndex)
{
    if (modelIndex < hpcModelNames.size() && engineManager.isEngineLoaded()) {
        engineManager.reload(setupChoice->get(), hpcModelNames[modelIndex]);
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
    speakerSetupValid.exchange(inputCanFeed(inputChannelCount.get(), setups[index]));
}

} // namespace quolt::mirova::core
