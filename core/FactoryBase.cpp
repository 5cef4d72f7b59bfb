#include "core/EngineHandler.h"
#include "core/HeadTrackingSynchronizers.h"
#include "core/IFactory.h"
#include "core/MessageThreadRelay.h"
#include "core/ParameterSynchronizers.h"
#include "core/SetupSynchronizers.h"
#include "core/Values.h"

#include <utility>

namespace quolt::mirova::core {

FactoryBase::FactoryBase() : messageThreadRelay(std::make_unique<MessageThreadRelay>()) {}

FactoryBase::~FactoryBase() = default;

MessageThreadRelay& FactoryBase::getMessageThreadRelay() const { return *messageThreadRelay; }

std::unique_ptr<IBoolValue> FactoryBase::createBoolValue(bool&& initial) const
{
    return std::make_unique<BoolValue>(std::move(initial));
}

std::unique_ptr<IBoolValue> FactoryBase::createBoolValue(bool& viewed) const
{
    return std::make_unique<BoolValue>(viewed);
}

std::unique_ptr<IFloatValue> FactoryBase::createFloatValue(float&& initial) const
{
    return std::make_unique<FloatValue>(std::move(initial));
}

std::unique_ptr<IIntValue> FactoryBase::createIntValue(int&& initial) const
{
    return std::make_unique<IntValue>(std::move(initial));
}

std::unique_ptr<IIntValue> FactoryBase::createIntValue(int& viewed) const { return std::make_unique<IntValue>(viewed); }

std::unique_ptr<IChoiceValue<Unit>> FactoryBase::createUnitChoiceValue() const
{
    return std::make_unique<UnitChoiceValue>();
}

std::shared_ptr<EngineHandler> FactoryBase::createEngineHandler(double sampleRate, unsigned long blockSize,
                                                                IState& state, const IParameterSpecSet& specs,
                                                                const std::vector<engine::Speaker>& speakers,
                                                                IYprValue& headRotation, IIntValue& itdScaleFactor,
                                                                IBoolValue& lfeGainBoost,
                                                                const std::string& hpcModel) const
{
    try {
        return std::make_shared<EngineHandler>(*this, sampleRate, blockSize, state, specs, speakers, headRotation,
                                               itdScaleFactor, lfeGainBoost, hpcModel);
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<IParameter> FactoryBase::createParameter(IState& state, const std::string& id) const
{
    return std::make_unique<Parameter>(state, id);
}

std::unique_ptr<ISynchronizer> FactoryBase::createParameterSynchronizer(std::unique_ptr<IParameter> parameter,
                                                                        unsigned long idHash,
                                                                        IParameterUpdater& updater) const
{
    return std::make_unique<ParameterSynchronizer>(std::move(parameter), idHash, updater);
}

std::unique_ptr<ISynchronizer> FactoryBase::createExternalBoolParameterSynchronizer(IBoolValue& value,
                                                                                    IParameterUpdater& updater,
                                                                                    unsigned long idHash) const
{
    return std::make_unique<ExternalBoolParameterSynchronizer>(value, updater, idHash);
}

std::unique_ptr<ISynchronizer> FactoryBase::createExternalIntParameterSynchronizer(IIntValue& value,
                                                                                   IParameterUpdater& updater,
                                                                                   unsigned long idHash) const
{
    return std::make_unique<ExternalIntParameterSynchronizer>(value, updater, idHash);
}

std::unique_ptr<ISynchronizer> FactoryBase::createExternalHeadRotationParameterSynchronizer(
    IYprValue& value, IParameterUpdater& updater, const HeadRotationParameterHashes& hashes) const
{
    return std::make_unique<ExternalHeadRotationParameterSynchronizer>(value, updater, hashes.yaw, hashes.pitch,
                                                                       hashes.roll);
}

std::unique_ptr<ReloadSynchronizer> FactoryBase::createReloadSynchronizer(
    std::unique_ptr<IChoiceValue<unsigned long>> setupChoice,
    std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice, IEngineManager& engineManager,
    IIntValue& inputChannelCount, const std::vector<engine::SpeakerSetup>& setups,
    const std::vector<std::string>& hpcModelNames, std::thread::id buildThread) const
{
    return std::make_unique<ReloadSynchronizer>(std::move(setupChoice), std::move(hpcModelChoice), engineManager,
                                                inputChannelCount, setups, hpcModelNames, buildThread);
}

std::unique_ptr<ISynchronizer> FactoryBase::createSpeakerSetupValidationSynchronizer(
    std::unique_ptr<IChoiceValue<unsigned long>> setupChoice, const std::vector<engine::SpeakerSetup>& setups,
    IIntValue& inputChannelCount, std::atomic<bool>& speakerSetupValid) const
{
    return std::make_unique<SpeakerSetupValidationSynchronizer>(std::move(setupChoice), setups, inputChannelCount,
                                                                speakerSetupValid);
}

std::unique_ptr<ISynchronizer> FactoryBase::createHeadTrackingParameterSynchronizer(IIntParameter& yaw,
                                                                                    IYprValue& headRotation,
                                                                                    IIntValue& connectionState) const
{
    return std::make_unique<HeadTrackingParameterSynchronizer>(yaw, headRotation, connectionState);
}

std::unique_ptr<ISynchronizer> FactoryBase::createHeadTrackingOscSynchronizer(IOscReceiver& receiver,
                                                                              IYprValue& headRotation,
                                                                              IIntValue& connectionState) const
{
    return std::make_unique<HeadTrackingOscSynchronizer>(receiver, headRotation, connectionState, *this);
}

std::unique_ptr<ISynchronizer> FactoryBase::createHeadTrackingParameterResetSynchronizer(
    IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState) const
{
    return std::make_unique<HeadTrackingParameterResetSynchronizer>(yaw, headRotation, connectionState);
}

} // namespace quolt::mirova::core
