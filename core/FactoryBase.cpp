#include "core/EngineHandler.h"
#include "core/HeadTrackingPresenters.h"
#include "core/HeadTrackingSynchronizers.h"
#include "core/ITDPresenters.h"
#include "core/IFactory.h"
#include "core/NotificationVisibilityPresenter.h"
#include "core/ParameterSynchronizers.h"
#include "core/ScalingPresenters.h"
#include "core/SetupSynchronizers.h"
#include "core/Values.h"
#include "vellserial/path/Path.h"

#include <utility>

namespace quolt::mirova::core {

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

std::unique_ptr<IPresenter> FactoryBase::createHeadTrackingPortPresenter(std::unique_ptr<ITextEditor> field,
                                                                         IIntValue& connectionState,
                                                                         IOscReceiver& receiver) const
{
    return std::make_unique<HeadTrackingPortPresenter>(std::move(field), connectionState, receiver);
}

std::unique_ptr<IPresenter> FactoryBase::createHeadTrackingConnectionStatePresenter(std::unique_ptr<ITernaryLight> light,
                                                                                    IIntValue& connectionState) const
{
    return std::make_unique<HeadTrackingConnectionStatePresenter>(std::move(light), connectionState);
}

std::unique_ptr<IPresenter> FactoryBase::createHeadTrackingKnobVisibilityPresenter(
    std::unique_ptr<IShowable> manualKnob, std::unique_ptr<IShowable> trackedKnob, IIntValue& connectionState) const
{
    return std::make_unique<HeadTrackingKnobVisibilityPresenter>(std::move(manualKnob), std::move(trackedKnob),
                                                                 connectionState);
}

std::unique_ptr<IPresenter> FactoryBase::createHeadTrackingOscKnobPresenter(std::unique_ptr<ISlider> trackedKnob,
                                                                            IYprValue& headRotation) const
{
    return std::make_unique<HeadTrackingOscKnobPresenter>(std::move(trackedKnob), headRotation);
}

std::unique_ptr<IPresenter> FactoryBase::createNotificationVisibilityPresenter(std::unique_ptr<IShowable> notification,
                                                                               INewestVersionRetriever& retriever) const
{
    return std::make_unique<NotificationVisibilityPresenter>(std::move(notification), retriever);
}

std::unique_ptr<IPresenter> FactoryBase::createITDCalculatorPresenter(std::unique_ptr<ITextButton> button,
                                                                      const IFloatValue& headCircumference,
                                                                      const IFloatValue& intertragusDistance,
                                                                      IIntValue& itdScaleFactor,
                                                                      IChoiceValue<Unit>& unit) const
{
    return std::make_unique<ITDCalculatorPresenter>(std::move(button), headCircumference, intertragusDistance,
                                                    itdScaleFactor, unit);
}

std::unique_ptr<IPresenter> FactoryBase::createConvertibleLengthPresenter(std::unique_ptr<IValueField> field,
                                                                          IFloatValue& length,
                                                                          IChoiceValue<Unit>& unit, float minimumCm,
                                                                          float maximumCm) const
{
    return std::make_unique<ConvertibleLengthPresenter>(std::move(field), length, unit, minimumCm, maximumCm);
}

std::unique_ptr<IPresenter> FactoryBase::createUnitPresenter(std::unique_ptr<IToggleButton> centimetreToggle,
                                                             std::unique_ptr<IToggleButton> inchToggle,
                                                             IChoiceValue<Unit>& unit) const
{
    return std::make_unique<UnitPresenter>(std::move(centimetreToggle), std::move(inchToggle), unit);
}

std::unique_ptr<IPresenter> FactoryBase::createHeadMeasurementPresenter(std::unique_ptr<ILabel> label,
                                                                        IChoiceValue<Unit>& unit, float lengthCm) const
{
    return std::make_unique<HeadMeasurementPresenter>(std::move(label), unit, lengthCm);
}

std::unique_ptr<IPresenter> FactoryBase::createITDValueFieldPresenter(std::unique_ptr<ISlider> field,
                                                                      IIntValue& itdScaleFactor) const
{
    return std::make_unique<ITDValueFieldPresenter>(std::move(field), itdScaleFactor);
}

std::unique_ptr<IPresenter> FactoryBase::createITDIncrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                           IIntValue& itdScaleFactor) const
{
    return std::make_unique<ITDIncrementButtonPresenter>(std::move(button), itdScaleFactor);
}

std::unique_ptr<IPresenter> FactoryBase::createITDDecrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                           IIntValue& itdScaleFactor) const
{
    return std::make_unique<ITDDecrementButtonPresenter>(std::move(button), itdScaleFactor);
}

std::unique_ptr<IPresenter> FactoryBase::createITDResetButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                       IIntValue& itdScaleFactor) const
{
    return std::make_unique<ITDResetButtonPresenter>(std::move(button), itdScaleFactor);
}

std::unique_ptr<IPresenter> FactoryBase::createITDQH40Presenter(std::unique_ptr<IQH40> head,
                                                                IIntValue& itdScaleFactor) const
{
    return std::make_unique<ITDQH40Presenter>(std::move(head), itdScaleFactor);
}

std::unique_ptr<IPresenter> FactoryBase::createHelpButtonPresenter(std::unique_ptr<IButton> button) const
{
    return std::make_unique<HelpButtonPresenter>(std::move(button), std::make_unique<Path>(), createFileOpener());
}

std::unique_ptr<IPresenter> FactoryBase::createConstrainedResizeComponentPresenter(
    IConstrainedResizeComponent& component, IFloatValue& preferredScale, IFloatValue& effectiveScale,
    Size design) const
{
    return std::make_unique<ConstrainedResizeComponentPresenter>(component, preferredScale, effectiveScale, design);
}

std::unique_ptr<IPresenter> FactoryBase::createScalePresenter(IScaleComponent& component, IFloatValue& scale) const
{
    return std::make_unique<ScalePresenter>(component, scale);
}

std::unique_ptr<ISynchronizer> FactoryBase::createUiScaleSynchronizer(IScreenSizeChangeNotifier& screen,
                                                                      IFloatValue& preferredScale,
                                                                      IFloatValue& effectiveScale, Size design) const
{
    return std::make_unique<UiScaleSynchronizer>(screen, preferredScale, effectiveScale, design);
}

} // namespace quolt::mirova::core
