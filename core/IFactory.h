#pragma once

#include "core/ChannelStateValues.h"
#include "core/Constants.h"
#include "core/IParameterUpdater.h"
#include "core/IServices.h"
#include "core/IState.h"
#include "core/IValues.h"
#include "core/IWidgets.h"
#include "core/Parameter.h"
#include "vellserial/path/IPath.h"
#include "engine/IEngine.h"
#include "engine/setups/SpeakerSetups.h"
#include "engine/params/ParameterSpec.h"

#include <array>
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

    // The relay through which every presenter made here hears its values, so presenters run on the
    // factory's thread (the message thread) only. The editor pings it from its timer. A write made
    // through a presenter's value reaches every presenter at once; any other change (host
    // automation, a value set directly) reaches them at the next ping.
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
    // scheduleBuild: wakes the thread that calls runPending(); empty rebuilds at once (see ReloadSynchronizer).
    virtual std::unique_ptr<ReloadSynchronizer> createReloadSynchronizer(
        std::unique_ptr<IChoiceValue<unsigned long>> setupChoice,
        std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice, IEngineManager& engineManager,
        IIntValue& inputChannelCount, const std::vector<engine::SpeakerSetup>& setups,
        const std::vector<std::string>& hpcModelNames, std::function<void()> scheduleBuild) const = 0;
    virtual std::unique_ptr<ISynchronizer> createSpeakerSetupValidationSynchronizer(
        std::unique_ptr<IChoiceValue<unsigned long>> setupChoice, const std::vector<engine::SpeakerSetup>& setups,
        IIntValue& inputChannelCount, std::atomic<bool>& speakerSetupValid) const = 0;
    virtual std::unique_ptr<ISynchronizer> createHeadTrackingParameterSynchronizer(
        IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState) const = 0;
    virtual std::unique_ptr<ISynchronizer> createHeadTrackingParameterResetSynchronizer(
        IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState) const = 0;
    // Opens documents in the system's default application.
    virtual std::unique_ptr<IFileOpener> createFileOpener() const = 0;

    // Presenters of the head tracking, the version check, the ITD tools and the window scale. Each
    // owns the widget adapters it is given and references the values and services, which must
    // outlive it. Values of the presenters reach them through the message-thread relay.
    virtual std::unique_ptr<IPresenter> createHeadTrackingPortPresenter(std::unique_ptr<ITextEditor> field,
                                                                        IOscReceiver& receiver) const = 0;
    virtual std::unique_ptr<IPresenter> createHeadTrackingConnectionStatePresenter(
        std::unique_ptr<ITernaryLight> light, IIntValue& connectionState, IPinger& pinger,
        std::function<std::string()> status) const = 0;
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
    virtual std::unique_ptr<IPresenter> createChoiceTogglesPresenter(
        std::vector<std::pair<std::unique_ptr<IToggleButton>, int>> toggles, IIntValue& value) const = 0;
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
    virtual std::unique_ptr<IPresenter> createConstrainedResizeComponentPresenter(
        IConstrainedResizeComponent& component, IFloatValue& preferredScale, IFloatValue& effectiveScale,
        Size design) const = 0;
    virtual std::unique_ptr<IPresenter> createScalePresenter(IScaleComponent& component,
                                                             IFloatValue& scale) const = 0;
    virtual std::unique_ptr<ISynchronizer> createUiScaleSynchronizer(IScreenSizeChangeNotifier& screen,
                                                                     IFloatValue& preferredScale,
                                                                     IFloatValue& effectiveScale,
                                                                     Size design) const = 0;
    // Main-view presenters. Each owns the widget adapters it is given and references the values,
    // lists and services, which must outlive it. Every value reaches the presenter through the
    // message-thread relay, so host-thread changes arrive on the message thread.
    virtual std::unique_ptr<IPresenter> createSpeakerSetupPresenter(
        std::unique_ptr<IDropDownMenu> menu, IChoiceValue<unsigned long>& setup, IIntValue& inputChannelCount,
        const ChannelStateValues& channelStates, const std::vector<engine::SpeakerSetup>& setups) const = 0;
    virtual std::unique_ptr<IPresenter> createChannelStripPresenter(
        std::array<std::unique_ptr<IComponent>, Constants::channelCount> strips,
        std::array<std::unique_ptr<ILabel>, Constants::channelCount> labels, IChoiceValue<unsigned long>& setup,
        const std::vector<engine::SpeakerSetup>& setups, IIntValue& inputChannelCount) const = 0;
    virtual std::unique_ptr<IPresenter> createSoloMuteButtonPresenter(
        std::unique_ptr<IToggleButton> solo, std::unique_ptr<IToggleButton> mute,
        IChoiceValue<engine::ChannelState>& channelState) const = 0;
    virtual std::unique_ptr<IPresenter> createTernaryButtonPresenter(
        std::unique_ptr<ITernaryButton> button, const std::string& label, IChoiceValue<unsigned long>& setup,
        const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const = 0;
    virtual std::unique_ptr<IPresenter> createHorizontalButtonPresenter(
        std::unique_ptr<IMomentaryButton> button, IChoiceValue<unsigned long>& setup,
        const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const = 0;
    virtual std::unique_ptr<IPresenter> createHeightButtonPresenter(
        std::unique_ptr<IMomentaryButton> button, IChoiceValue<unsigned long>& setup,
        const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const = 0;
    virtual std::unique_ptr<IPresenter> createClearButtonPresenter(std::unique_ptr<IMomentaryButton> button,
                                                                   const ChannelStateValues& channelStates) const = 0;
    virtual std::unique_ptr<ISynchronizer> createButtonStateSynchronizer(
        std::vector<std::unique_ptr<IButton>> buttons) const = 0;
    // levelSource: the current level pair, bar (RMS) level first, peak level second, in dB.
    virtual std::unique_ptr<IPresenter> createMeterPresenter(std::unique_ptr<IMeter> meter, IPinger& pinger,
                                                             std::function<engine::Level()> levelSource) const = 0;
    virtual std::unique_ptr<IPresenter> createHpcFilterEnablementPresenter(std::unique_ptr<ISlider> lowShelf,
                                                                           std::unique_ptr<ISlider> highShelf,
                                                                           IBoolValue& filterOn) const = 0;
    virtual std::unique_ptr<IPresenter> createLFEGainBoostEnablementPresenter(std::unique_ptr<IToggleButton> button,
                                                                              IBoolValue& value) const = 0;
    virtual std::unique_ptr<IPresenter> createVisibilityTogglePresenter(std::unique_ptr<IToggleButton> button,
                                                                        IBoolValue& value) const = 0;
    virtual std::unique_ptr<IPresenter> createVisibilityButtonPresenter(std::unique_ptr<IButton> button,
                                                                        IBoolValue& value) const = 0;
    virtual std::unique_ptr<IPresenter> createComponentVisibilityPresenter(std::unique_ptr<IShowable> component,
                                                                           IBoolValue& visible) const = 0;
    virtual std::unique_ptr<IPresenter> createComponentEnablementPresenter(std::unique_ptr<IEnableable> component,
                                                                           IBoolValue& enabled) const = 0;
    virtual std::unique_ptr<IPresenter> createRoomViewVisibilityPresenter(std::unique_ptr<IShowable> mainView,
                                                                          std::unique_ptr<IShowable> roomView,
                                                                          IBoolValue& roomViewShown) const = 0;
    virtual std::unique_ptr<IPresenter> createMainViewPresenter(std::unique_ptr<IEnableable> mainView,
                                                                IBoolValue& settingsOpen, IBoolValue& infoOpen,
                                                                IBoolValue& configurationValid) const = 0;
    virtual std::unique_ptr<IPresenter> createWarningOverlayVisibilityPresenter(
        std::unique_ptr<IShowable> overlay, IBoolValue& configurationValid) const = 0;
    virtual std::unique_ptr<IPresenter> createMouseClickPresenter(std::unique_ptr<IClickable> clickable,
                                                                  IBoolValue& value) const = 0;
    virtual std::unique_ptr<IPresenter> createUrlButtonPresenter(std::unique_ptr<IButton> button,
                                                                 const IUrl& url) const = 0;
    virtual std::unique_ptr<IPresenter> createHelpButtonPresenter(std::unique_ptr<IButton> button, const IPath& path,
                                                                  const IFileOpener& opener) const = 0;
    // An empty predicate stands for the value itself.
    virtual std::unique_ptr<IPresenter> createLazyInitializationPresenter(
        std::function<void()> initialiser, IBoolValue& value, std::function<bool(bool)> predicate) const = 0;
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
        const std::vector<std::string>& hpcModelNames, std::function<void()> scheduleBuild) const override;
    std::unique_ptr<ISynchronizer> createSpeakerSetupValidationSynchronizer(
        std::unique_ptr<IChoiceValue<unsigned long>> setupChoice, const std::vector<engine::SpeakerSetup>& setups,
        IIntValue& inputChannelCount, std::atomic<bool>& speakerSetupValid) const override;
    std::unique_ptr<ISynchronizer> createHeadTrackingParameterSynchronizer(IIntParameter& yaw, IYprValue& headRotation,
                                                                           IIntValue& connectionState) const override;
    std::unique_ptr<ISynchronizer> createHeadTrackingParameterResetSynchronizer(
        IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState) const override;
    std::unique_ptr<IPresenter> createHeadTrackingPortPresenter(std::unique_ptr<ITextEditor> field,
                                                                IOscReceiver& receiver) const override;
    std::unique_ptr<IPresenter> createHeadTrackingConnectionStatePresenter(
        std::unique_ptr<ITernaryLight> light, IIntValue& connectionState, IPinger& pinger,
        std::function<std::string()> status) const override;
    std::unique_ptr<IPresenter> createHeadTrackingKnobVisibilityPresenter(std::unique_ptr<IShowable> manualKnob,
                                                                          std::unique_ptr<IShowable> trackedKnob,
                                                                          IIntValue& connectionState) const override;
    std::unique_ptr<IPresenter> createHeadTrackingOscKnobPresenter(std::unique_ptr<ISlider> trackedKnob,
                                                                   IYprValue& headRotation) const override;
    std::unique_ptr<IPresenter> createNotificationVisibilityPresenter(
        std::unique_ptr<IShowable> notification, INewestVersionRetriever& retriever) const override;
    std::unique_ptr<IPresenter> createITDCalculatorPresenter(std::unique_ptr<ITextButton> button,
                                                             const IFloatValue& headCircumference,
                                                             const IFloatValue& intertragusDistance,
                                                             IIntValue& itdScaleFactor,
                                                             IChoiceValue<Unit>& unit) const override;
    std::unique_ptr<IPresenter> createConvertibleLengthPresenter(std::unique_ptr<IValueField> field,
                                                                 IFloatValue& length, IChoiceValue<Unit>& unit,
                                                                 float minimumCm, float maximumCm) const override;
    std::unique_ptr<IPresenter> createChoiceTogglesPresenter(
        std::vector<std::pair<std::unique_ptr<IToggleButton>, int>> toggles, IIntValue& value) const override;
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
    std::unique_ptr<IPresenter> createConstrainedResizeComponentPresenter(IConstrainedResizeComponent& component,
                                                                          IFloatValue& preferredScale,
                                                                          IFloatValue& effectiveScale,
                                                                          Size design) const override;
    std::unique_ptr<IPresenter> createScalePresenter(IScaleComponent& component, IFloatValue& scale) const override;
    std::unique_ptr<ISynchronizer> createUiScaleSynchronizer(IScreenSizeChangeNotifier& screen,
                                                             IFloatValue& preferredScale, IFloatValue& effectiveScale,
                                                             Size design) const override;

    // Main-view presenters.
    std::unique_ptr<IPresenter> createSpeakerSetupPresenter(
        std::unique_ptr<IDropDownMenu> menu, IChoiceValue<unsigned long>& setup, IIntValue& inputChannelCount,
        const ChannelStateValues& channelStates, const std::vector<engine::SpeakerSetup>& setups) const override;
    std::unique_ptr<IPresenter> createChannelStripPresenter(
        std::array<std::unique_ptr<IComponent>, Constants::channelCount> strips,
        std::array<std::unique_ptr<ILabel>, Constants::channelCount> labels, IChoiceValue<unsigned long>& setup,
        const std::vector<engine::SpeakerSetup>& setups, IIntValue& inputChannelCount) const override;
    std::unique_ptr<IPresenter> createSoloMuteButtonPresenter(
        std::unique_ptr<IToggleButton> solo, std::unique_ptr<IToggleButton> mute,
        IChoiceValue<engine::ChannelState>& channelState) const override;
    std::unique_ptr<IPresenter> createTernaryButtonPresenter(
        std::unique_ptr<ITernaryButton> button, const std::string& label, IChoiceValue<unsigned long>& setup,
        const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const override;
    std::unique_ptr<IPresenter> createHorizontalButtonPresenter(
        std::unique_ptr<IMomentaryButton> button, IChoiceValue<unsigned long>& setup,
        const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const override;
    std::unique_ptr<IPresenter> createHeightButtonPresenter(
        std::unique_ptr<IMomentaryButton> button, IChoiceValue<unsigned long>& setup,
        const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const override;
    std::unique_ptr<IPresenter> createClearButtonPresenter(std::unique_ptr<IMomentaryButton> button,
                                                           const ChannelStateValues& channelStates) const override;
    std::unique_ptr<ISynchronizer> createButtonStateSynchronizer(
        std::vector<std::unique_ptr<IButton>> buttons) const override;
    std::unique_ptr<IPresenter> createMeterPresenter(std::unique_ptr<IMeter> meter, IPinger& pinger,
                                                     std::function<engine::Level()> levelSource) const override;
    std::unique_ptr<IPresenter> createHpcFilterEnablementPresenter(std::unique_ptr<ISlider> lowShelf,
                                                                   std::unique_ptr<ISlider> highShelf,
                                                                   IBoolValue& filterOn) const override;
    std::unique_ptr<IPresenter> createLFEGainBoostEnablementPresenter(std::unique_ptr<IToggleButton> button,
                                                                      IBoolValue& value) const override;
    std::unique_ptr<IPresenter> createVisibilityTogglePresenter(std::unique_ptr<IToggleButton> button,
                                                                IBoolValue& value) const override;
    std::unique_ptr<IPresenter> createVisibilityButtonPresenter(std::unique_ptr<IButton> button,
                                                                IBoolValue& value) const override;
    std::unique_ptr<IPresenter> createComponentVisibilityPresenter(std::unique_ptr<IShowable> component,
                                                                   IBoolValue& visible) const override;
    std::unique_ptr<IPresenter> createComponentEnablementPresenter(std::unique_ptr<IEnableable> component,
                                                                   IBoolValue& enabled) const override;
    std::unique_ptr<IPresenter> createRoomViewVisibilityPresenter(std::unique_ptr<IShowable> mainView,
                                                                  std::unique_ptr<IShowable> roomView,
                                                                  IBoolValue& roomViewShown) const override;
    std::unique_ptr<IPresenter> createMainViewPresenter(std::unique_ptr<IEnableable> mainView,
                                                        IBoolValue& settingsOpen, IBoolValue& infoOpen,
                                                        IBoolValue& configurationValid) const override;
    std::unique_ptr<IPresenter> createWarningOverlayVisibilityPresenter(
        std::unique_ptr<IShowable> overlay, IBoolValue& configurationValid) const override;
    std::unique_ptr<IPresenter> createMouseClickPresenter(std::unique_ptr<IClickable> clickable,
                                                          IBoolValue& value) const override;
    std::unique_ptr<IPresenter> createUrlButtonPresenter(std::unique_ptr<IButton> button,
                                                         const IUrl& url) const override;
    std::unique_ptr<IPresenter> createHelpButtonPresenter(std::unique_ptr<IButton> button, const IPath& path,
                                                          const IFileOpener& opener) const override;
    std::unique_ptr<IPresenter> createLazyInitializationPresenter(
        std::function<void()> initialiser, IBoolValue& value, std::function<bool(bool)> predicate) const override;

private:
    std::unique_ptr<MessageThreadRelay> messageThreadRelay;
};

} // namespace quolt::mirova::core
