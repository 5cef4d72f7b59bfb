/*
 * Implements the shared part of the factory. Each create method constructs one concrete value,
 * synchronizer or presenter from its arguments and returns it as its interface. Widgets arrive as
 * unique_ptrs and are moved into what is built, while values, parameters and the engine manager
 * are passed on by reference. Most presenters are made through makeRelayedPresenter together with
 * the single MessageThreadRelay that the factory creates at construction and owns. The remaining
 * presenters, and every value and synchronizer, are made directly. createEngineHandler is the one
 * method that absorbs failure: it returns null instead of throwing.
 */
#include "core/EngineHandler.h"
#include "core/HeadTrackingPresenters.h"
#include "core/HeadTrackingSynchronizers.h"
#include "core/IFactory.h"
#include "core/ITDPresenters.h"
#include "core/MessageThreadRelay.h"
#include "core/MeterPresenter.h"
#include "core/NotificationVisibilityPresenter.h"
#include "core/ParameterSynchronizers.h"
#include "core/ScalingPresenters.h"
#include "core/SetupSynchronizers.h"
#include "core/SpeakerPresenters.h"
#include "core/Values.h"
#include "core/ViewPresenters.h"

#include <utility>

namespace quolt::mirova::core {

// The relay is created once here, and every relayed presenter from this factory is given this same
// object, so it lives exactly as long as the factory.
FactoryBase::FactoryBase() : messageThreadRelay(std::make_unique<MessageThreadRelay>()) {}

FactoryBase::~FactoryBase() = default;

// A const method can hand out a mutable relay because the constness of the unique_ptr member does
// not reach the object it points to.
MessageThreadRelay& FactoryBase::getMessageThreadRelay() const { return *messageThreadRelay; }

// Chosen for temporaries such as createBoolValue(false); the moved bool is passed on as the
// initial value.
std::unique_ptr<IBoolValue> FactoryBase::createBoolValue(bool&& initial) const
{
    return std::make_unique<BoolValue>(std::move(initial));
}

// Chosen instead of the rvalue overload whenever the argument is a named bool, e.g.
// createBoolValue(flag); that bool itself is forwarded to BoolValue.
std::unique_ptr<IBoolValue> FactoryBase::createBoolValue(bool& viewed) const
{
    return std::make_unique<BoolValue>(viewed);
}

std::unique_ptr<IFloatValue> FactoryBase::createFloatValue(float&& initial) const
{
    return std::make_unique<FloatValue>(std::move(initial));
}

// Temporaries such as createIntValue(7001) take this overload; named ints take the one below.
std::unique_ptr<IIntValue> FactoryBase::createIntValue(int&& initial) const
{
    return std::make_unique<IntValue>(std::move(initial));
}

// Named ints take this overload, e.g. createIntValue(port), and the int itself is forwarded to
// IntValue rather than a moved copy.
std::unique_ptr<IIntValue> FactoryBase::createIntValue(int& viewed) const { return std::make_unique<IntValue>(viewed); }

// Takes no argument, so any starting unit is decided inside UnitChoiceValue.
std::unique_ptr<IChoiceValue<Unit>> FactoryBase::createUnitChoiceValue() const
{
    return std::make_unique<UnitChoiceValue>();
}

// EngineManager::build returns this result, and prepareToPlay and reload record null as a failed
// build. Any exception from the engine or its synchronizers therefore stops here instead of
// reaching the build thread.
std::shared_ptr<EngineHandler> FactoryBase::createEngineHandler(double sampleRate, unsigned long blockSize,
                                                                IState& state, const IParameterSpecSet& specs,
                                                                const std::vector<engine::Speaker>& speakers,
                                                                IYprValue& headRotation, IIntValue& itdScaleFactor,
                                                                IBoolValue& lfeGainBoost,
                                                                const std::string& hpcModel) const
{
    try {
        // The handler receives this factory, so its engine and parameter synchronizers come from
        // the same factory. The result is a shared_ptr, the form in which EngineManager holds both
        // the published handler and the retired ones.
        return std::make_shared<EngineHandler>(*this, sampleRate, blockSize, state, specs, speakers, headRotation,
                                               itdScaleFactor, lfeGainBoost, hpcModel);
    } catch (...) {
        // Catches every exception, including the runtime_error EngineHandler throws when no engine
        // was created; the cause is not kept.
        return nullptr;
    }
}

// Binds a parameter to the state and id; StateSynchronizer passes it straight into
// createParameterSynchronizer.
std::unique_ptr<IParameter> FactoryBase::createParameter(IState& state, const std::string& id) const
{
    return std::make_unique<Parameter>(state, id);
}

// Takes ownership of the parameter. The argument order here is hash before updater, the reverse of
// the external synchronizers below.
std::unique_ptr<ISynchronizer> FactoryBase::createParameterSynchronizer(std::unique_ptr<IParameter> parameter,
                                                                        unsigned long idHash,
                                                                        IParameterUpdater& updater) const
{
    return std::make_unique<ParameterSynchronizer>(std::move(parameter), idHash, updater);
}

// Used for a value held outside the host state, the LFE boost. StateSynchronizer queues its
// current value before calling this, so the synchronizer only carries later changes.
std::unique_ptr<ISynchronizer> FactoryBase::createExternalBoolParameterSynchronizer(IBoolValue& value,
                                                                                    IParameterUpdater& updater,
                                                                                    unsigned long idHash) const
{
    return std::make_unique<ExternalBoolParameterSynchronizer>(value, updater, idHash);
}

// Same shape as the bool version; StateSynchronizer uses it for the ITD scale factor after queuing
// its current value.
std::unique_ptr<ISynchronizer> FactoryBase::createExternalIntParameterSynchronizer(IIntValue& value,
                                                                                   IParameterUpdater& updater,
                                                                                   unsigned long idHash) const
{
    return std::make_unique<ExternalIntParameterSynchronizer>(value, updater, idHash);
}

// Unpacks the hash triple into yaw, pitch and roll, in that order, for the one synchronizer that
// covers all three axes.
std::unique_ptr<ISynchronizer> FactoryBase::createExternalHeadRotationParameterSynchronizer(
    IYprValue& value, IParameterUpdater& updater, const HeadRotationParameterHashes& hashes) const
{
    return std::make_unique<ExternalHeadRotationParameterSynchronizer>(value, updater, hashes.yaw, hashes.pitch,
                                                                       hashes.roll);
}

// Moves both choice values and the scheduling callback in. The engine manager, input channel
// count, setups and model names are passed by reference.
std::unique_ptr<ReloadSynchronizer> FactoryBase::createReloadSynchronizer(
    std::unique_ptr<IChoiceValue<unsigned long>> setupChoice,
    std::unique_ptr<IChoiceValue<unsigned long>> hpcModelChoice, IEngineManager& engineManager,
    IIntValue& inputChannelCount, const std::vector<engine::SpeakerSetup>& setups,
    const std::vector<std::string>& hpcModelNames, std::function<void()> scheduleBuild) const
{
    return std::make_unique<ReloadSynchronizer>(std::move(setupChoice), std::move(hpcModelChoice), engineManager,
                                                inputChannelCount, setups, hpcModelNames,
                                                std::move(scheduleBuild));
}

// Only the setup choice is moved in. The setups, the channel count and the atomic validity flag
// are passed by reference, so the flag lives with the caller.
std::unique_ptr<ISynchronizer> FactoryBase::createSpeakerSetupValidationSynchronizer(
    std::unique_ptr<IChoiceValue<unsigned long>> setupChoice, const std::vector<engine::SpeakerSetup>& setups,
    IIntValue& inputChannelCount, std::atomic<bool>& speakerSetupValid) const
{
    return std::make_unique<SpeakerSetupValidationSynchronizer>(std::move(setupChoice), setups, inputChannelCount,
                                                                speakerSetupValid);
}

// Receives the yaw parameter, head rotation and connection state by reference.
std::unique_ptr<ISynchronizer> FactoryBase::createHeadTrackingParameterSynchronizer(IIntParameter& yaw,
                                                                                    IYprValue& headRotation,
                                                                                    IIntValue& connectionState) const
{
    return std::make_unique<HeadTrackingParameterSynchronizer>(yaw, headRotation, connectionState);
}

// Takes the same three references as the synchronizer above and differs only in the class built.
std::unique_ptr<ISynchronizer> FactoryBase::createHeadTrackingParameterResetSynchronizer(
    IIntParameter& yaw, IYprValue& headRotation, IIntValue& connectionState) const
{
    return std::make_unique<HeadTrackingParameterResetSynchronizer>(yaw, headRotation, connectionState);
}

// Made directly rather than through the relay. The text field is moved in and the receiver is
// passed by reference.
std::unique_ptr<IPresenter> FactoryBase::createHeadTrackingPortPresenter(std::unique_ptr<ITextEditor> field,
                                                                         IOscReceiver& receiver) const
{
    return std::make_unique<HeadTrackingPortPresenter>(std::move(field), receiver);
}

// The light and the status callback are moved in; the connection state and pinger are passed by
// reference.
std::unique_ptr<IPresenter> FactoryBase::createHeadTrackingConnectionStatePresenter(
    std::unique_ptr<ITernaryLight> light, IIntValue& connectionState, IPinger& pinger,
    std::function<std::string()> status) const
{
    return makeRelayedPresenter<HeadTrackingConnectionStatePresenter>(*messageThreadRelay, std::move(light),
                                                                      connectionState, pinger, std::move(status));
}

// Both knobs are moved in, and the one connection state is shared between them.
std::unique_ptr<IPresenter> FactoryBase::createHeadTrackingKnobVisibilityPresenter(
    std::unique_ptr<IShowable> manualKnob, std::unique_ptr<IShowable> trackedKnob, IIntValue& connectionState) const
{
    return makeRelayedPresenter<HeadTrackingKnobVisibilityPresenter>(*messageThreadRelay, std::move(manualKnob),
                                                                     std::move(trackedKnob), connectionState);
}

// The tracked knob is moved in together with the head rotation it is paired with.
std::unique_ptr<IPresenter> FactoryBase::createHeadTrackingOscKnobPresenter(std::unique_ptr<ISlider> trackedKnob,
                                                                            IYprValue& headRotation) const
{
    return makeRelayedPresenter<HeadTrackingOscKnobPresenter>(*messageThreadRelay, std::move(trackedKnob),
                                                              headRotation);
}

// Made directly, like the other presenters built from a retriever, URL or path below.
std::unique_ptr<IPresenter> FactoryBase::createNotificationVisibilityPresenter(
    std::unique_ptr<IShowable> notification, INewestVersionRetriever& retriever) const
{
    return std::make_unique<NotificationVisibilityPresenter>(std::move(notification), retriever);
}

// Head circumference and intertragus distance arrive as const values, while the scale factor and
// unit are passed mutable.
std::unique_ptr<IPresenter> FactoryBase::createITDCalculatorPresenter(std::unique_ptr<ITextButton> button,
                                                                      const IFloatValue& headCircumference,
                                                                      const IFloatValue& intertragusDistance,
                                                                      IIntValue& itdScaleFactor,
                                                                      IChoiceValue<Unit>& unit) const
{
    return makeRelayedPresenter<ITDCalculatorPresenter>(*messageThreadRelay, std::move(button), headCircumference,
                                                        intertragusDistance, itdScaleFactor, unit);
}

// The centimetre bounds are passed unchanged, such as the 54 to 65 cm head-circumference range in
// Constants::ITD; any unit conversion is left to the presenter.
std::unique_ptr<IPresenter> FactoryBase::createConvertibleLengthPresenter(std::unique_ptr<IValueField> field,
                                                                          IFloatValue& length,
                                                                          IChoiceValue<Unit>& unit, float minimumCm,
                                                                          float maximumCm) const
{
    return makeRelayedPresenter<ConvertibleLengthPresenter>(*messageThreadRelay, std::move(field), length, unit,
                                                            minimumCm, maximumCm);
}

std::unique_ptr<IPresenter> FactoryBase::createChoiceTogglesPresenter(
    std::vector<std::pair<std::unique_ptr<IToggleButton>, int>> toggles, IIntValue& value) const
{
    // ChoiceTogglesPresenter takes its own Choice type, so each toggle and its integer are moved
    // from a pair into one Choice.
    std::vector<ChoiceTogglesPresenter::Choice> choices;
    // The structured binding refers into each pair, which lets the unique_ptr be moved out. The
    // emptied pairs are discarded with toggles.
    for (auto& [toggle, choice] : toggles) {
        choices.push_back({std::move(toggle), choice});
    }
    // The filled vector is moved, so its toggles end up owned by the presenter.
    return makeRelayedPresenter<ChoiceTogglesPresenter>(*messageThreadRelay, std::move(choices), value);
}

// The centimetre and inch toggles are separate widgets that share one unit choice.
std::unique_ptr<IPresenter> FactoryBase::createUnitPresenter(std::unique_ptr<IToggleButton> centimetreToggle,
                                                             std::unique_ptr<IToggleButton> inchToggle,
                                                             IChoiceValue<Unit>& unit) const
{
    return makeRelayedPresenter<UnitPresenter>(*messageThreadRelay, std::move(centimetreToggle),
                                               std::move(inchToggle), unit);
}

// lengthCm is passed by value, e.g. the 15.5 cm reference intertragus distance in Constants::ITD,
// so the caller's length is not tied to the label afterwards.
std::unique_ptr<IPresenter> FactoryBase::createHeadMeasurementPresenter(std::unique_ptr<ILabel> label,
                                                                        IChoiceValue<Unit>& unit, float lengthCm) const
{
    return makeRelayedPresenter<HeadMeasurementPresenter>(*messageThreadRelay, std::move(label), unit, lengthCm);
}

// The slider is moved in and the scale factor is passed by reference, as for every ITD presenter
// that follows.
std::unique_ptr<IPresenter> FactoryBase::createITDValueFieldPresenter(std::unique_ptr<ISlider> field,
                                                                      IIntValue& itdScaleFactor) const
{
    return makeRelayedPresenter<ITDValueFieldPresenter>(*messageThreadRelay, std::move(field), itdScaleFactor);
}

// Increment, decrement and reset differ only in the class built; each gets its own button and the
// same scale factor.
std::unique_ptr<IPresenter> FactoryBase::createITDIncrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                           IIntValue& itdScaleFactor) const
{
    return makeRelayedPresenter<ITDIncrementButtonPresenter>(*messageThreadRelay, std::move(button), itdScaleFactor);
}

std::unique_ptr<IPresenter> FactoryBase::createITDDecrementButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                           IIntValue& itdScaleFactor) const
{
    return makeRelayedPresenter<ITDDecrementButtonPresenter>(*messageThreadRelay, std::move(button), itdScaleFactor);
}

std::unique_ptr<IPresenter> FactoryBase::createITDResetButtonPresenter(std::unique_ptr<ITextButton> button,
                                                                       IIntValue& itdScaleFactor) const
{
    return makeRelayedPresenter<ITDResetButtonPresenter>(*messageThreadRelay, std::move(button), itdScaleFactor);
}

// The head widget is moved in together with the scale factor.
std::unique_ptr<IPresenter> FactoryBase::createITDQH40Presenter(std::unique_ptr<IQH40> head,
                                                                IIntValue& itdScaleFactor) const
{
    return makeRelayedPresenter<ITDQH40Presenter>(*messageThreadRelay, std::move(head), itdScaleFactor);
}

// Made directly. The component is a reference the factory does not own, and the design size is
// copied.
std::unique_ptr<IPresenter> FactoryBase::createConstrainedResizeComponentPresenter(
    IConstrainedResizeComponent& component, IFloatValue& preferredScale, IFloatValue& effectiveScale,
    Size design) const
{
    return std::make_unique<ConstrainedResizeComponentPresenter>(component, preferredScale, effectiveScale, design);
}

// Made directly, with the component and scale both by reference.
std::unique_ptr<IPresenter> FactoryBase::createScalePresenter(IScaleComponent& component, IFloatValue& scale) const
{
    return std::make_unique<ScalePresenter>(component, scale);
}

// Uses the same preferred and effective scale pair as the resize presenter above, with the screen
// notifier in place of the component.
std::unique_ptr<ISynchronizer> FactoryBase::createUiScaleSynchronizer(IScreenSizeChangeNotifier& screen,
                                                                      IFloatValue& preferredScale,
                                                                      IFloatValue& effectiveScale, Size design) const
{
    return std::make_unique<UiScaleSynchronizer>(screen, preferredScale, effectiveScale, design);
}

// The menu is moved in. The setup choice, channel count and channel-state array are passed by
// reference, and the setups by const reference.
std::unique_ptr<IPresenter> FactoryBase::createSpeakerSetupPresenter(std::unique_ptr<IDropDownMenu> menu,
                                                                  IChoiceValue<unsigned long>& setup,
                                                                  IIntValue& inputChannelCount,
                                                                  const ChannelStateValues& channelStates,
                                                                  const std::vector<engine::SpeakerSetup>& setups) const
{
    return makeRelayedPresenter<SpeakerSetupPresenter>(*messageThreadRelay, std::move(menu), setup, inputChannelCount,
                                                       channelStates, setups);
}

// Both arrays hold Constants::channelCount entries and are moved into the presenter whole.
std::unique_ptr<IPresenter> FactoryBase::createChannelStripPresenter(
    std::array<std::unique_ptr<IComponent>, Constants::channelCount> strips,
    std::array<std::unique_ptr<ILabel>, Constants::channelCount> labels, IChoiceValue<unsigned long>& setup,
    const std::vector<engine::SpeakerSetup>& setups, IIntValue& inputChannelCount) const
{
    return makeRelayedPresenter<ChannelStripPresenter>(*messageThreadRelay, std::move(strips), std::move(labels), setup,
                                                       setups, inputChannelCount);
}

// Receives one channel's state, unlike the buttons below, which take every channel's through
// ChannelStateValues.
std::unique_ptr<IPresenter> FactoryBase::createSoloMuteButtonPresenter(
    std::unique_ptr<IToggleButton> solo, std::unique_ptr<IToggleButton> mute,
    IChoiceValue<engine::ChannelState>& channelState) const
{
    return makeRelayedPresenter<SoloMuteButtonPresenter>(*messageThreadRelay, std::move(solo), std::move(mute),
                                                         channelState);
}

// The label is passed as a const string reference alongside the setup choice and channel states.
std::unique_ptr<IPresenter> FactoryBase::createTernaryButtonPresenter(
    std::unique_ptr<ITernaryButton> button, const std::string& label, IChoiceValue<unsigned long>& setup,
    const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const
{
    return makeRelayedPresenter<TernaryButtonPresenter>(*messageThreadRelay, std::move(button), label, setup, setups,
                                                        channelStates);
}

// Takes exactly the same arguments as the height button below.
std::unique_ptr<IPresenter> FactoryBase::createHorizontalButtonPresenter(
    std::unique_ptr<IMomentaryButton> button, IChoiceValue<unsigned long>& setup,
    const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const
{
    return makeRelayedPresenter<HorizontalButtonPresenter>(*messageThreadRelay, std::move(button), setup, setups,
                                                           channelStates);
}

std::unique_ptr<IPresenter> FactoryBase::createHeightButtonPresenter(
    std::unique_ptr<IMomentaryButton> button, IChoiceValue<unsigned long>& setup,
    const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates) const
{
    return makeRelayedPresenter<HeightButtonPresenter>(*messageThreadRelay, std::move(button), setup, setups,
                                                       channelStates);
}

// Needs only the channel states, not the setup choice or setups.
std::unique_ptr<IPresenter> FactoryBase::createClearButtonPresenter(std::unique_ptr<IMomentaryButton> button,
                                                                    const ChannelStateValues& channelStates) const
{
    return makeRelayedPresenter<ClearButtonPresenter>(*messageThreadRelay, std::move(button), channelStates);
}

// The whole vector of owning button pointers is moved in at once.
std::unique_ptr<ISynchronizer> FactoryBase::createButtonStateSynchronizer(
    std::vector<std::unique_ptr<IButton>> buttons) const
{
    return std::make_unique<ButtonStateSynchronizer>(std::move(buttons));
}

// Made directly. levelSource is moved in as a callback returning an engine::Level.
std::unique_ptr<IPresenter> FactoryBase::createMeterPresenter(std::unique_ptr<IMeter> meter, IPinger& pinger,
                                                              std::function<engine::Level()> levelSource) const
{
    return std::make_unique<MeterPresenter>(std::move(meter), pinger, std::move(levelSource));
}

// Both shelf sliders are moved in and share one filterOn value.
std::unique_ptr<IPresenter> FactoryBase::createHpcFilterEnablementPresenter(std::unique_ptr<ISlider> lowShelf,
                                                                            std::unique_ptr<ISlider> highShelf,
                                                                            IBoolValue& filterOn) const
{
    return makeRelayedPresenter<HpcFilterEnablementPresenter>(*messageThreadRelay, std::move(lowShelf),
                                                              std::move(highShelf), filterOn);
}

// The toggle is moved in, and the boost value is passed by reference.
std::unique_ptr<IPresenter> FactoryBase::createLFEGainBoostEnablementPresenter(std::unique_ptr<IToggleButton> button,
                                                                               IBoolValue& value) const
{
    return makeRelayedPresenter<LFEGainBoostEnablementPresenter>(*messageThreadRelay, std::move(button), value);
}

std::unique_ptr<IPresenter> FactoryBase::createVisibilityTogglePresenter(std::unique_ptr<IToggleButton> button,
                                                                         IBoolValue& value) const
{
    return makeRelayedPresenter<VisibilityTogglePresenter>(*messageThreadRelay, std::move(button), value);
}

std::unique_ptr<IPresenter> FactoryBase::createVisibilityButtonPresenter(std::unique_ptr<IButton> button,
                                                                         IBoolValue& value) const
{
    return makeRelayedPresenter<VisibilityButtonPresenter>(*messageThreadRelay, std::move(button), value);
}

// Takes a showable widget, while the enablement presenter below takes an enableable one, each with
// one bool.
std::unique_ptr<IPresenter> FactoryBase::createComponentVisibilityPresenter(std::unique_ptr<IShowable> component,
                                                                            IBoolValue& visible) const
{
    return makeRelayedPresenter<ComponentVisibilityPresenter>(*messageThreadRelay, std::move(component), visible);
}

std::unique_ptr<IPresenter> FactoryBase::createComponentEnablementPresenter(std::unique_ptr<IEnableable> component,
                                                                            IBoolValue& enabled) const
{
    return makeRelayedPresenter<ComponentEnablementPresenter>(*messageThreadRelay, std::move(component), enabled);
}

// Both views are moved in and share one roomViewShown flag.
std::unique_ptr<IPresenter> FactoryBase::createRoomViewVisibilityPresenter(std::unique_ptr<IShowable> mainView,
                                                                           std::unique_ptr<IShowable> roomView,
                                                                           IBoolValue& roomViewShown) const
{
    return makeRelayedPresenter<RoomViewVisibilityPresenter>(*messageThreadRelay, std::move(mainView),
                                                             std::move(roomView), roomViewShown);
}

// Takes three flags by reference alongside the main view.
std::unique_ptr<IPresenter> FactoryBase::createMainViewPresenter(std::unique_ptr<IEnableable> mainView,
                                                                 IBoolValue& settingsOpen, IBoolValue& infoOpen,
                                                                 IBoolValue& configurationValid) const
{
    return makeRelayedPresenter<MainViewPresenter>(*messageThreadRelay, std::move(mainView), settingsOpen, infoOpen,
                                                   configurationValid);
}

// The configurationValid argument is the same kind of flag the main view presenter above receives.
std::unique_ptr<IPresenter> FactoryBase::createWarningOverlayVisibilityPresenter(std::unique_ptr<IShowable> overlay,
                                                                                 IBoolValue& configurationValid) const
{
    return makeRelayedPresenter<WarningOverlayVisibilityPresenter>(*messageThreadRelay, std::move(overlay),
                                                                   configurationValid);
}

// The clickable is moved in with a bool value by reference.
std::unique_ptr<IPresenter> FactoryBase::createMouseClickPresenter(std::unique_ptr<IClickable> clickable,
                                                                   IBoolValue& value) const
{
    return makeRelayedPresenter<MouseClickPresenter>(*messageThreadRelay, std::move(clickable), value);
}

// Made directly; the URL is a const reference.
std::unique_ptr<IPresenter> FactoryBase::createUrlButtonPresenter(std::unique_ptr<IButton> button,
                                                                  const IUrl& url) const
{
    return std::make_unique<UrlButtonPresenter>(std::move(button), url);
}

// Made directly, with the path and opener both as const references.
std::unique_ptr<IPresenter> FactoryBase::createHelpButtonPresenter(std::unique_ptr<IButton> button,
                                                                   const IPath& path,
                                                                   const IFileOpener& opener) const
{
    return std::make_unique<HelpButtonPresenter>(std::move(button), path, opener);
}

// Both callbacks are moved in: initialiser takes no arguments, and predicate maps a bool to a
// bool.
std::unique_ptr<IPresenter> FactoryBase::createLazyInitializationPresenter(std::function<void()> initialiser,
                                                                           IBoolValue& value,
                                                                           std::function<bool(bool)> predicate) const
{
    return makeRelayedPresenter<LazyInitializationPresenter>(*messageThreadRelay, std::move(initialiser), value,
                                                             std::move(predicate));
}

} // namespace quolt::mirova::core
