/*
 * Connects the speaker-setup widgets to the setup choice, the input channel count and the
 * per-channel state values. Setup changes flow out to the menu, the strips and the speaker
 * buttons. User actions flow back in as writes to the channel states, either one channel at a time
 * (solo and mute toggles, speaker buttons) or for a group or all channels. Each presenter
 * registers its listeners in its constructor and unregisters them in its destructor. An
 * out-of-range setup index means an empty setup for strips, an exception for speaker buttons and
 * no channels for group buttons.
 */
#include "core/SpeakerPresenters.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quolt::mirova::core {

using engine::ChannelState;
using engine::SpeakerSetup;

namespace {

const SpeakerSetup* setupAt(const std::vector<SpeakerSetup>& setups, unsigned long index)
{
    // Returns null rather than throwing, so each caller picks its own handling of a bad index.
    return index < setups.size() ? &setups[index] : nullptr;
}

bool inputCanFeed(int channelCount, const SpeakerSetup& setup)
{
    return channelCount >= 0 && static_cast<std::size_t>(channelCount) >= setup.speakers.size();
}

// The row is zero-based and the name one-based: row 0 with "SoloTextToggle" gives
// "ch1SoloTextToggle".
std::string toggleName(std::size_t row, const char* kind) { return "ch" + std::to_string(row + 1) + kind; }

// Row of each of the setup's speakers in the canonical order (with the LFE when the setup has one).
std::vector<std::size_t> canonicalRows(const SpeakerSetup& setup)
{
    // A setup with an LFE is placed by the order that includes it, and each speaker's row is its
    // index in that order, so a speaker found third in the order goes to row 2. An empty setup
    // yields no rows.
    const bool hasLfe = std::any_of(setup.speakers.begin(), setup.speakers.end(),
                                    [](const engine::Speaker& speaker) { return speaker.label == "LFE"; });
    std::vector<std::size_t> rows;
    for (const auto& speaker : setup.speakers) {
        const auto find = [&](const auto& order) -> std::size_t {
            const auto found = std::find(order.begin(), order.end(), speaker.label);
            if (found == order.end()) {
                throw std::out_of_range("Unknown speaker label: " + speaker.label);
            }
            return static_cast<std::size_t>(found - order.begin());
        };
        rows.push_back(hasLfe ? find(Constants::smpteChannelOrderWithLfe) : find(Constants::smpteChannelOrder));
    }
    return rows;
}

void setAll(const ChannelStateValues& channelStates, ChannelState state)
{
    for (auto* channelState : channelStates) {
        channelState->set(state);
    }
}

} // namespace

SpeakerSetupPresenter::SpeakerSetupPresenter(std::unique_ptr<IDropDownMenu> menu_, IChoiceValue<unsigned long>& setup_,
                                             IIntValue& inputChannelCount_, const ChannelStateValues& channelStates_,
                                             const std::vector<SpeakerSetup>& setups_)
    : menu(std::move(menu_)),
      setup(setup_),
      inputChannelCount(inputChannelCount_),
      channelStates(channelStates_),
      setups(setups_)
{
    inputChannelCount.addListener(this);
    menu->addListener(this);
    // Applies the current channel count once, so the menu starts with the right items enabled.
    valueChanged(inputChannelCount.get());
}

SpeakerSetupPresenter::~SpeakerSetupPresenter()
{
    menu->removeListener(this);
    inputChannelCount.removeListener(this);
}

void SpeakerSetupPresenter::valueChanged(int channelCount)
{
    for (std::size_t i = 0; i < setups.size(); ++i) {
        // Menu item i stands for setups[i], so the menu's items must be in the same order as the
        // list.
        menu->setItemEnabled(i, inputCanFeed(channelCount, setups[i]));
    }
}

void SpeakerSetupPresenter::selectionChanged(unsigned long index)
{
    if (index != setup.get()) {
        // Any choice that differs from the parameter's value resets every channel to Active,
        // whichever setup was chosen.
        setAll(channelStates, ChannelState::Active);
    }
}

ChannelStripPresenter::ChannelStripPresenter(ComponentArray strips_, LabelArray labels_,
                                             IChoiceValue<unsigned long>& setup_,
                                             const std::vector<SpeakerSetup>& setups_, IIntValue& inputChannelCount_)
    : strips(std::move(strips_)),
      labels(std::move(labels_)),
      setup(setup_),
      setups(setups_),
      inputChannelCount(inputChannelCount_)
{
    // Records each strip's starting Y and its toggles' focus orders as the layout of that row,
    // before update() moves any strip. Later updates place strips only from these saved rows.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row] = {strips[row]->getY(), strips[row]->getExplicitFocusOrder(toggleName(row, "SoloTextToggle")),
                     strips[row]->getExplicitFocusOrder(toggleName(row, "MuteTextToggle"))};
    }
    setup.addListener(this);
    inputChannelCount.addListener(this);
    update();
}

ChannelStripPresenter::~ChannelStripPresenter()
{
    inputChannelCount.removeListener(this);
    setup.removeListener(this);
}

void ChannelStripPresenter::valueChanged(unsigned long) { update(); }

void ChannelStripPresenter::valueChanged(int) { update(); }

void ChannelStripPresenter::update()
{
    // The setup parameter's range keeps the index within the list; beyond it no strip is active.
    static const SpeakerSetup none;
    // none is an empty setup, so with a bad index canonicalRows returns nothing and no strip is
    // active.
    const SpeakerSetup* selected = setupAt(setups, setup.get());
    const SpeakerSetup& current = selected != nullptr ? *selected : none;
    const std::vector<std::size_t> speakerRows = canonicalRows(current);
    const bool fits = inputCanFeed(inputChannelCount.get(), current);

    for (std::size_t channel = 0; channel < strips.size(); ++channel) {
        // A strip is active only when the whole setup can be fed and its channel has a speaker;
        // otherwise it stays at its own row.
        const bool active = fits && channel < speakerRows.size();
        const std::size_t row = active ? speakerRows[channel] : channel;
        const std::string text = active ? current.speakers[channel].label : std::to_string(channel + 1);
        // For example, channel 0 whose speaker sits at canonical row 2 takes row 2's Y, its focus
        // orders and the title "channel 3 <label>". Its toggles are still looked up by the strip's
        // own channel number, since each strip's children were named after its starting row.
        const Row& place = rows[row];
        IComponent& strip = *strips[channel];
        strip.setEnabled(active);
        strip.setY(place.y);
        labels[channel]->setText(text);
        const std::string title = "channel " + std::to_string(row + 1) + " " + text;
        strip.setExplicitFocusOrder(toggleName(channel, "SoloTextToggle"), place.soloFocusOrder);
        strip.setComponentTitle(toggleName(channel, "SoloTextToggle"), title + " solo button");
        strip.setExplicitFocusOrder(toggleName(channel, "MuteTextToggle"), place.muteFocusOrder);
        strip.setComponentTitle(toggleName(channel, "MuteTextToggle"), title + " mute button");
    }
}

SoloMuteButtonPresenter::SoloMuteButtonPresenter(std::unique_ptr<IToggleButton> solo_,
                                                 std::unique_ptr<IToggleButton> mute_,
                                                 IChoiceValue<ChannelState>& channelState_)
    : solo(std::move(solo_)), mute(std::move(mute_)), channelState(channelState_)
{
    // The Toggle listeners were built from channelState, which is declared before them, so they
    // already write to the right value.
    solo->addListener(&soloListener);
    mute->addListener(&muteListener);
    channelState.addListener(this);
    // Shows the current state at once.
    valueChanged(channelState.get());
}

SoloMuteButtonPresenter::~SoloMuteButtonPresenter()
{
    channelState.removeListener(this);
    mute->removeListener(&muteListener);
    solo->removeListener(&soloListener);
}

void SoloMuteButtonPresenter::valueChanged(ChannelState state)
{
    // Any other state leaves both toggles as they are.
    if (state != ChannelState::Active && state != ChannelState::Solo && state != ChannelState::Mute) {
        return;
    }
    // Both toggles follow the one value, so at most one of them is on.
    solo->setToggleState(state == ChannelState::Solo);
    mute->setToggleState(state == ChannelState::Mute);
}

TernaryButtonPresenter::TernaryButtonPresenter(std::unique_ptr<ITernaryButton> button_, std::string label_,
                                               IChoiceValue<unsigned long>& setup_,
                                               const std::vector<SpeakerSetup>& setups_,
                                               const ChannelStateValues& channelStates_)
    : button(std::move(button_)),
      label(std::move(label_)),
      setup(setup_),
      setups(setups_),
      channelStates(channelStates_)
{
    button->addListener(this);
    setup.addListener(this);
    valueChanged(setup.get());
}

TernaryButtonPresenter::~TernaryButtonPresenter()
{
    // Stops listening to the attached channel state before the button and setup listeners are
    // removed.
    detach();
    setup.removeListener(this);
    button->removeListener(this);
}

void TernaryButtonPresenter::ternaryStateChanged(ChannelState state)
{
    // showing drops the button's echo of a state this presenter is drawing, and without an
    // attached channel there is nothing to write.
    if (showing || !attached) {
        return;
    }
    auto& channelState = *channelStates[*attached];
    // The presenter stops listening around its own write, so the change does not come back through
    // valueChanged and redraw the button while it is still reporting.
    channelState.removeListener(this);
    channelState.set(state);
    channelState.addListener(this);
}

void TernaryButtonPresenter::valueChanged(unsigned long setupIndex)
{
    // Detaching first means the presenter listens to at most one channel state at a time.
    detach();
    const SpeakerSetup* handled = setupAt(setups, setupIndex);
    if (handled == nullptr) {
        throw std::out_of_range("speaker setup index out of bounds for available speaker setups.");
    }
    const auto& speakers = handled->speakers;
    const auto found = std::find_if(speakers.begin(), speakers.end(),
                                    [this](const engine::Speaker& speaker) { return speaker.label == label; });
    // Computed before the check; for a missing label it equals the speaker count and is not used.
    const auto channel = static_cast<unsigned long>(found - speakers.begin());
    if (found == speakers.end() || channel >= channelStates.size()) {
        // With no matching speaker, or one whose channel has no state value, the button shows
        // Active and is disabled.
        show(ChannelState::Active);
        button->setEnabled(false);
        return;
    }
    attached = channel;
    channelStates[channel]->addListener(this);
    button->setEnabled(true);
    // Shows the channel's state only when the notified index is the one the parameter holds;
    // otherwise it shows Active.
    show(setup.get() == setupIndex ? channelStates[channel]->get() : ChannelState::Active);
}

void TernaryButtonPresenter::valueChanged(ChannelState state) { show(state); }

void TernaryButtonPresenter::detach()
{
    if (attached) {
        channelStates[*attached]->removeListener(this);
        attached.reset();
    }
}

void TernaryButtonPresenter::show(ChannelState state)
{
    // The flag is set only while setState runs, which is when the button's own report of the
    // change comes back.
    showing = true;
    button->setState(state);
    showing = false;
}

SpeakerGroupButtonPresenter::SpeakerGroupButtonPresenter(Group group_, std::unique_ptr<IMomentaryButton> button_,
                                                         IChoiceValue<unsigned long>& setup_,
                                                         const std::vector<SpeakerSetup>& setups_,
                                                         const ChannelStateValues& channelStates_)
    : button(std::move(button_)), setup(setup_), setups(setups_), group(group_), channelStates(channelStates_)
{
    button->addListener(this);
}

SpeakerGroupButtonPresenter::~SpeakerGroupButtonPresenter() { button->removeListener(this); }

std::vector<unsigned long> SpeakerGroupButtonPresenter::groupChannels() const
{
    std::vector<unsigned long> channels;
    if (const SpeakerSetup* current = setupAt(setups, setup.get())) {
        // Channels past the state list are left out.
        const auto count = std::min(current->speakers.size(), channelStates.size());
        for (std::size_t channel = 0; channel < count; ++channel) {
            const auto& speaker = current->speakers[channel];
            // A negative elevation puts a speaker in neither group.
            const bool member = group == Group::Horizontal ? speaker.elevation == 0 : speaker.elevation > 0;
            if (member && !speaker.isLfe) {
                channels.push_back(channel);
            }
        }
    }
    return channels;
}

void SpeakerGroupButtonPresenter::buttonLeftClicked() { apply(ChannelState::Solo); }

void SpeakerGroupButtonPresenter::buttonRightClicked() { apply(ChannelState::Mute); }

void SpeakerGroupButtonPresenter::apply(ChannelState state)
{
    const auto channels = groupChannels();
    // all_of is true for an empty group, and the loop then does nothing. For example, with
    // channels 0 and 1 at Solo and Active, a left click solos both; a second left click finds both
    // soloed and returns them to Active.
    const bool allHaveIt = std::all_of(channels.begin(), channels.end(),
                                       [&](unsigned long channel) { return channelStates[channel]->get() == state; });
    for (const auto channel : channels) {
        channelStates[channel]->set(allHaveIt ? ChannelState::Active : state);
    }
}

HorizontalButtonPresenter::HorizontalButtonPresenter(std::unique_ptr<IMomentaryButton> button_,
                                                     IChoiceValue<unsigned long>& setup_,
                                                     const std::vector<SpeakerSetup>& setups_,
                                                     const ChannelStateValues& channelStates_)
    : SpeakerGroupButtonPresenter(Group::Horizontal, std::move(button_), setup_, setups_, channelStates_)
{
    // Enabled once here; this presenter does not listen to the setup.
    button->setEnabled(true);
}

HeightButtonPresenter::HeightButtonPresenter(std::unique_ptr<IMomentaryButton> button_,
                                             IChoiceValue<unsigned long>& setup_,
                                             const std::vector<SpeakerSetup>& setups_,
                                             const ChannelStateValues& channelStates_)
    : SpeakerGroupButtonPresenter(Group::Height, std::move(button_), setup_, setups_, channelStates_)
{
    setup.addListener(this);
    // Sets the enabled state for the current setup at once.
    valueChanged(setup.get());
}

HeightButtonPresenter::~HeightButtonPresenter() { setup.removeListener(this); }

void HeightButtonPresenter::valueChanged(unsigned long setupIndex)
{
    const SpeakerSetup* current = setupAt(setups, setupIndex);
    // Enabled when the setup exists and at least one of its speakers has a positive elevation; a
    // bad index disables the button.
    button->setEnabled(current != nullptr
                       && std::any_of(current->speakers.begin(), current->speakers.end(),
                                      [](const engine::Speaker& speaker) { return speaker.elevation > 0; }));
}

ClearButtonPresenter::ClearButtonPresenter(std::unique_ptr<IMomentaryButton> button_,
                                           const ChannelStateValues& channelStates_)
    : button(std::move(button_)), channelStates(channelStates_)
{
    button->addListener(this);
}

ClearButtonPresenter::~ClearButtonPresenter() { button->removeListener(this); }

// Returns every channel in the list to Active, whatever the selected setup.
void ClearButtonPresenter::buttonLeftClicked() { setAll(channelStates, ChannelState::Active); }

} // namespace quolt::mirova::core
