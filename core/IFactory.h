#pragma once

#include "core/IParameterUpdater.h"
#include "core/IServices.h"
#include "core/IState.h"
#include "core/IValues.h"
#include "core/IWidgets.h"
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
class INewestVersionRetriever;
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
    // Presenters of the head tracking, the version check, the ITD tools and the window scale. Each
    // takes ownership of the widget adapters it is given; values and services must outlive it.
    virtual std::unique_ptr<IFileOpener> createFileOpener() const = 0;
    virtual std::unique_ptr<IPresenter> createHeadTrackingPortPresenter(std::unique_ptr<ITextEditor> field,
                                                                        IIntValue& connectionState,
                                                                        IOscReceiver& receiver) const = 0;
    virtual std::unique_ptr<IPresenter> createHeadTrackingConnectionStatePresenter(std::unique_ptr<ITernaryLight> light,
                                                                                   IIntValue& connectionState) const = 0;
    virtual std::unique_ptr<IPresenter> createHeadTrackingKnobVisibilityPresenter(
        std::unique_ptr<IShowable> manualKnob, std::unique_ptr<IShowable> trackedKnob,
        IIntValue& connectionState) const = 0;
    virtual std::unique_ptr<IPresenter> createHeadTrackingOscKnobPresenter(std::unique_ptr<ISlider> trackedKnob,
                                                                           IYprValue& headRotation) const = 0;
    virtual std::unique_ptr<IPresenter> createNotificationVisibilityPresenter(
        std::unique_ptr<IShowable> notification, INewestVersionRetriever& retriever) const = 0;
    virtual std::unique_ptr<IPresenter> createITDCalculatorPresenter(std::unique_ptr<ITextButton> button,
                                                                     const IFloatValue& headCircumference,
                                                                     const IFloatValue& intertragusDistance,
                                                                     IIntValue& itdScaleFactor,
                                                                     IChoiceValue<Unit>& unit) const = 0;
    virtual std::unique_ptr<IPresenter> createConvertibleLengthPresenter(std::unique_ptr<IValueField> field,
                                                                         IFloatValue& length, IChoiceValue<Unit>& unit,
                                                                         float minimumCm, float maximumCm) const = 0;
    virtual std::unique_ptr<IPresenter> createUnitPresenter(std::unique_ptr<IToggleButton> centimetreToggle,
                                                            std::unique_ptr<IToggleButton> inchToggle,
                                                            IChoiceValue<Unit>& unit) const = 0;
    virtual std::unique_ptr<IPresenter> createHeadMeasurementPresenter(std::unique_ptr<ILabel> label,
                                                                       IChoiceValue<Unit>& unit,
                                                                       float lengthCm) const = 0;
    virtual std::unique_ptr<IPresenter> createITDValueFieldPresenter(std::unique_ptr<ISlider> field,
                                                                     IIntValue& itdScaleFactor) const = 0;
    virtual std::unique_ptr<IPresenter> createITDIncrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                          IIntValue& itdScaleFactor) const = 0;
    virtual std::unique_ptr<IPresenter> createITDDecrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                          IIntValue& itdScaleFactor) const = 0;
    virtual std::unique_ptr<IPresenter> createITDResetButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                      IIntValue& itdScaleFactor) const = 0;
    virtual std::unique_ptr<IPresenter> createITDQH40Presenter(std::unique_ptr<IQH40> head,
                                                               IIntValue& itdScaleFactor) const = 0;
    // Opens the head-measurement document of the data directory with createFileOpener's opener.
    virtual std::unique_ptr<IPresenter> createHelpButtonPresenter(std::unique_ptr<IButton> button) const = 0;
    virtual std::unique_ptr<IPresenter> createConstrainedResizeComponentPresenter(
        IConstrainedResizeComponent& component, IFloatValue& preferredScale, IFloatValue& effectiveScale,
        Size design) const = 0;
    virtual std::unique_ptr<IPresenter> createScalePresenter(IScaleComponent& component,
                                                             IFloatValue& scale) const = 0;
    virtual std::unique_ptr<ISynchronizer> createUiScaleSynchronizer(IScreenSizeChangeNotifier& screen,
                                                                     IFloatValue& preferredScale,
                                                                     IFloatValue& effectiveScale,
                                                                     Size design) const = 0;
};

// Everything of IFactory that needs neither a platform nor the data files: values, synchronizers and
// engine handlers.
class FactoryBase : public IFactory {
public:
    std::unique_ptr<IBoolValue> createBoolValue(bool&& initial) const override;
    std::unique_ptr<IBoolValue> createBoolValue(bool& viewed) const override;
    std::unique_ptr<IFloatValue> createFloatValue(float&& initial) const override;
    std::unique_ptr<IIntValue> createIntValue(int&& initial) const override;
    std::unique_ptr<IIntValue> createIntValue(int& viewed) const override;
    std::unique_ptr<IChoiceValue<Unit>> createUnitChoiceValue() const override;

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
    std::unique_ptr<IPresenter> createHeadTrackingPortPresenter(std::unique_ptr<ITextEditor> field,
                                                                IIntValue& connectionState,
                                                                IOscReceiver& receiver) const override;
    std::unique_ptr<IPresenter> createHeadTrackingConnectionStatePresenter(std::unique_ptr<ITernaryLight> light,
                                                                           IIntValue& connectionState) const override;
    std::unique_ptr<IPresenter> createHeadTrackingKnobVisibilityPresenter(std::unique_ptr<IShowable> manualKnob,
                                                                          std::unique_ptr<IShowable> trackedKnob,
                                                                          IIntValue& connectionState) const override;
    std::unique_ptr<IPresenter> createHeadTrackingOscKnobPresenter(std::unique_ptr<ISlider> trackedKnob,
                                                                   IYprValue& headRotation) const override;
    std::unique_ptr<IPresenter> createNotificationVisibilityPresenter(std::unique_ptr<IShowable> notification,
                                                                      INewestVersionRetriever& retriever) const override;
    std::unique_ptr<IPresenter> createITDCalculatorPresenter(std::unique_ptr<ITextButton> button,
                                                             const IFloatValue& headCircumference,
                                                             const IFloatValue& intertragusDistance,
                                                             IIntValue& itdScaleFactor,
                                                             IChoiceValue<Unit>& unit) const override;
    std::unique_ptr<IPresenter> createConvertibleLengthPresenter(std::unique_ptr<IValueField> field,
                                                                 IFloatValue& length, IChoiceValue<Unit>& unit,
                                                                 float minimumCm, float maximumCm) const override;
    std::unique_ptr<IPresenter> createUnitPresenter(std::unique_ptr<IToggleButton> centimetreToggle,
                                                    std::unique_ptr<IToggleButton> inchToggle,
                                                    IChoiceValue<Unit>& unit) const override;
    std::unique_ptr<IPresenter> createHeadMeasurementPresenter(std::unique_ptr<ILabel> label, IChoiceValue<Unit>& unit,
                                                               float lengthCm) const override;
    std::unique_ptr<IPresenter> createITDValueFieldPresenter(std::unique_ptr<ISlider> field,
                                                             IIntValue& itdScaleFactor) const override;
    std::unique_ptr<IPresenter> createITDIncrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                  IIntValue& itdScaleFactor) const override;
    std::unique_ptr<IPresenter> createITDDecrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                  IIntValue& itdScaleFactor) const override;
    std::unique_ptr<IPresenter> createITDResetButtonPresenter(std::unique_ptr<ITextButton> button,
                                                              IIntValue& itdScaleFactor) const override;
    std::unique_ptr<IPresenter> createITDQH40Presenter(std::unique_ptr<IQH40> head,
                                                       IIntValue& itdScaleFactor) const override;
    std::unique_ptr<IPresenter> createHelpButtonPresenter(std::unique_ptr<IButton> button) const override;
    std::unique_ptr<IPresenter> createConstrainedResizeComponentPresenter(IConstrainedResizeComponent& component,
                                                                          IFloatValue& preferredScale,
                                                                          IFloatValue& effectiveScale,
                                                                          Size design) const override;
    std::unique_ptr<IPresenter> createScalePresenter(IScaleComponent& component, IFloatValue& scale) const override;
    std::unique_ptr<ISynchronizer> createUiScaleSynchronizer(IScreenSizeChangeNotifier& screen,
                                                             IFloatValue& preferredScale, IFloatValue& effectiveScale,
                                                             Size design) const override;
};

} // namespace quolt::mirova::core
