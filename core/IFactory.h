#pragma once

#include "core/IParameterUpdater.h"
#include "core/IServices.h"
#include "core/IState.h"
#include "core/IValues.h"
#include "core/Parameter.h"
#include "engine/IEngine.h"
#include "engine/setups/SpeakerSetups.h"
#include "engine/params/ParameterSpec.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quolt::mirova {
class IParameterSpecSet;
}

namespace quolt::mirova::core {

class EngineHandler;
class IEngineManager;
class MessageThreadRelay;
class IOscReceiver;
class ReloadSynchronizer;

// The one place that creates values, timers, synchronizers, engines and engine handlers.
// Implemented by quolt::mirova::Factory; FactoryBase provides the platform-free part.
class IFactory {
public:
    virtual ~IFactory() = default;

    // Owning values start at the given value; viewing values reflect a variable that must outlive them.
    virtual std::unique_ptr<IBoolValue> createBoolValue(bool&& initial) const = 0;
    virtual std::unique_ptr<IBoolValue> createBoolValue(bool& viewed) const = 0;
    virtual std::unique_ptr<IFloatValue> createFloatValue(float&& initial) const = 0;
    virtual std::unique_ptr<IIntValue> createIntValue(int&& initial) const = 0;
    virtual std::unique_ptr<IIntValue> createIntValue(int& viewed) const = 0;
    virtual std::unique_ptr<IChoiceValue<Unit>> createUnitChoiceValue() const = 0;
    virtual std::unique_ptr<IDelayedAction> createDelayedAction(std::function<void()>&& action,
                                                                std::chrono::milliseconds delay) const = 0;

    // The relay through which every presenter made here hears its values: presenters run on the
    // factory's thread (the message thread) only. The editor pings it from its timer.
    virtual MessageThreadRelay& getMessageThreadRelay() const = 0;

    // Engines. createEngine raises the engine's exceptions; createEngineHandler catches every
    // exception and then returns an empty handler.
    virtual std::unique_ptr<engine::IPath> createPath() const = 0;
    virtual std::unique_ptr<engine::IEngine> createEngine(unsigned long blockSize,
                                                          const std::vector<engine::Speaker>& speakers,
                                                          const std::string& hpcModel, double sampleRate) const = 0;
    virtual std::vector<std::string> createAvailableHpcModels() const = 0;
    virtual std::shared_ptr<EngineHandler> createEngineHandler(double sampleRate, unsigned long blockSize,
                                                               IState& state, const IParameterSpecSet& specs,
                                                               const std::vector<engine::Speaker>& speakers,
                                                               IYprValue& headRotation, IIntValue& itdScaleFactor,
                                                               IBoolValue& lfeGainBoost,
                                                               const std::string& hpcModel) const = 0;

    // Value-to-engine synchronizers.
    virtual std::unique_ptr<IParameter> createParameter(IState& state, const std::string& id) const = 0;
    virtual std::unique_ptr<ISynchronizer> createParameterSynchronizer(std::unique_ptr<IParameter> parameter,
                                                                       unsigned long idHash,
                                                                       IParameterUpdater& updater) const = 0;
    virtual std::unique_ptr<ISynchronizer> createExternalBoolParameterSynchronizer(IBoolValue& value,
                                                                                   IParameterUpdater& updater,
                                                                                   unsigned long idHash) const = 0;
    virtual std::unique_ptr<ISynchronizer> createExternalIntParameterSynchronizer(IIntValue& value,
                                                                                  IParameterUpdater& updater,
                                                                                  unsigned long idHash) const = 0;
    virtual std::unique_ptr<ISynchronizer> createExternalHeadRotationParameterSynchronizer(
        IYprValue& value, IParameterUpdater& updater, const HeadRotationParameterHashes& hashes) const = 0;

    // Synchronizers owned by the processor.
    // buildThread: the thread on which engines are rebuilt at once (see ReloadSynchronizer).
    virtual std::unique_ptr<ReloadSynchronizer> createReloadSynchronizer(
        std::unique_ptr<IChoiceValue<unsigned long>> setupChoice,
        std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice, IEngineManager& engineManager,
        IIntValue& inputChannelCount, const std::vector<engine::SpeakerSetup>& setups,
        const std::vector<std::string>& hpcModelNames, std::thread::id buildThread) const = 0;
    virtual std::unique_ptr<ISynchronizer> createSpeakerSetupValidationSynchronizer(
        std::unique_ptr<IChoiceValue<unsigned long>> setupChoice, const std::vector<engine::SpeakerSetup>& setups,
        IIntValue& inputChannelCount, std::atomic<bool>& speakerSetupValid) const = 0;
    virtual std::unique_ptr<ISynchronizer> createHeadTrackingParameterSynchronizer(
        IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState) const = 0;
    virtual std::unique_ptr<ISynchronizer> createHeadTrackingOscSynchronizer(IOscReceiver& receiver,
                                                                             IYprValue& headRotation,
                                                                             IIntValue& connectionState) const = 0;
    virtual std::unique_ptr<ISynchronizer> createHeadTrackingParameterResetSynchronizer(
        IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState) const = 0;
};

// Everything of IFactory that needs neither a platform nor the data files: values, synchronizers and
// engine handlers.
class FactoryBase : public IFactory {
public:
    // Made on the message thread.
    FactoryBase();
    ~FactoryBase() override;

    std::unique_ptr<IBoolValue> createBoolValue(bool&& initial) const override;
    std::unique_ptr<IBoolValue> createBoolValue(bool& viewed) const override;
    std::unique_ptr<IFloatValue> createFloatValue(float&& initial) const override;
    std::unique_ptr<IIntValue> createIntValue(int&& initial) const override;
    std::unique_ptr<IIntValue> createIntValue(int& viewed) const override;
    std::unique_ptr<IChoiceValue<Unit>> createUnitChoiceValue() const override;
    MessageThreadRelay& getMessageThreadRelay() const override;

    std::shared_ptr<EngineHandler> createEngineHandler(double sampleRate, unsigned long blockSize, IState& state,
                                                       const IParameterSpecSet& specs,
                                                       const std::vector<engine::Speaker>& speakers,
                                                       IYprValue& headRotation, IIntValue& itdScaleFactor,
                                                       IBoolValue& lfeGainBoost,
                                                       const std::string& hpcModel) const override;

    std::unique_ptr<IParameter> createParameter(IState& state, const std::string& id) const override;
    std::unique_ptr<ISynchronizer> createParameterSynchronizer(std::unique_ptr<IParameter> parameter,
                                                               unsigned long idHash,
                                                               IParameterUpdater& updater) const override;
    std::unique_ptr<ISynchronizer> createExternalBoolParameterSynchronizer(IBoolValue& value, IParameterUpdater& updater,
                                                                           unsigned long idHash) const override;
    std::unique_ptr<ISynchronizer> createExternalIntParameterSynchronizer(IIntValue& value, IParameterUpdater& updater,
                                                                          unsigned long idHash) const override;
    std::unique_ptr<ISynchronizer> createExternalHeadRotationParameterSynchronizer(
        IYprValue& value, IParameterUpdater& updater, const HeadRotationParameterHashes& hashes) const override;

    std::unique_ptr<ReloadSynchronizer> createReloadSynchronizer(
        std::unique_ptr<IChoiceValue<unsigned long>> setupChoice,
        std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice, IEngineManager& engineManager,
        IIntValue& inputChannelCount, const std::vector<engine::SpeakerSetup>& setups,
        const std::vector<std::string>& hpcModelNames, std::thread::id buildThread) const override;
    std::unique_ptr<ISynchronizer> createSpeakerSetupValidationSynchronizer(
        std::unique_ptr<IChoiceValue<unsigned long>> setupChoice, const std::vector<engine::SpeakerSetup>& setups,
        IIntValue& inputChannelCount, std::atomic<bool>& speakerSetupValid) const override;
    std::unique_ptr<ISynchronizer> createHeadTrackingParameterSynchronizer(IIntParameter& yaw, IYprValue& headRotation,
                                                                           IIntValue& connectionState) const override;
    std::unique_ptr<ISynchronizer> createHeadTrackingOscSynchronizer(IOscReceiver& receiver, IYprValue& headRotation,
                                                                     IIntValue& connectionState) const override;
    std::unique_ptr<ISynchronizer> createHeadTrackingParameterResetSynchronizer(
        IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState) const override;

private:
    std::unique_ptr<MessageThreadRelay> messageThreadRelay;
};

} // namespace quolt::mirova::core
