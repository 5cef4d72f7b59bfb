#pragma once

#include "core/ChannelStateValues.h"
#include "core/IServices.h"
#include "core/IValues.h"
#include "core/IWidgets.h"
#include "engine/setups/SpeakerSetups.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Presenters of the speaker setup: the setup menu, the channel strips with their solo and mute
// toggles, the speaker buttons and the group buttons. Setups and values are referenced and must
// outlive the presenters; widget adapters are owned.

namespace quolt::mirova::core {

using ComponentArray = std::array<std::unique_ptr<IComponent>, Constants::channelCount>;
using LabelArray = std::array<std::unique_ptr<ILabel>, Constants::channelCount>;

// Enables in the menu only the setups the input can feed; the user choosing a setup clears every
// solo and mute. The menu also follows the setup parameter (the host's automation, a restored
// state, the editor opening): a selection that the parameter already holds is such an echo and
// clears nothing. The user's choice is heard before it reaches the parameter, so the menu's listener
// must be called before the one that writes the parameter.
class SpeakerSetupPresenter final : public IPresenter, IIntValue::Listener, IDropDownMenu::Listener {
public:
    SpeakerSetupPresenter(std::unique_ptr<IDropDownMenu> menu, IChoiceValue<unsigned long>& setup,
                          IIntValue& inputChannelCount, const ChannelStateValues& channelStates,
                          const std::vector<engine::SpeakerSetup>& setups);
    ~SpeakerSetupPresenter() override;

private:
    void valueChanged(int channelCount) override;
    void selectionChanged(unsigned long index) override;

    std::unique_ptr<IDropDownMenu> menu;
    IChoiceValue<unsigned long>& setup;
    IIntValue& inputChannelCount;
    ChannelStateValues channelStates;
    const std::vector<engine::SpeakerSetup>& setups;
};

// Lists the strips in canonical speaker order whatever the host's channel order: strip h (input
// channel h) moves to the row of its speaker's label and takes that row's focus order; strips
// without a channel, and all strips while the input cannot feed the setup, are disabled at their
// own row and show their channel number. Each strip holds children named "ch<row>SoloTextToggle"
// and "ch<row>MuteTextToggle".
class ChannelStripPresenter final : public IPresenter,
                                    IChoiceValue<unsigned long>::Listener,
                                    IIntValue::Listener {
public:
    // Raises std::out_of_range "Unknown speaker label: <label>" for a speaker outside the canonical
    // orders, and "No such component" when a strip lacks a toggle.
    ChannelStripPresenter(ComponentArray strips, LabelArray labels, IChoiceValue<unsigned long>& setup,
                          const std::vector<engine::SpeakerSetup>& setups, IIntValue& inputChannelCount);
    ~ChannelStripPresenter() override;

private:
    struct Row {
        int y = 0;
        int soloFocusOrder = 0;
        int muteFocusOrder = 0;
    };

    void valueChanged(unsigned long setupIndex) override;
    void valueChanged(int channelCount) override;
    void update();

    ComponentArray strips;
    LabelArray labels;
    IChoiceValue<unsigned long>& setup;
    const std::vector<engine::SpeakerSetup>& setups;
    IIntValue& inputChannelCount;
    std::array<Row, Constants::channelCount> rows;
};

// Solo and mute of one channel, exclusive through the channel state.
class SoloMuteButtonPresenter final : public IPresenter, IChoiceValue<engine::ChannelState>::Listener {
public:
    SoloMuteButtonPresenter(std::unique_ptr<IToggleButton> solo, std::unique_ptr<IToggleButton> mute,
                            IChoiceValue<engine::ChannelState>& channelState);
    ~SoloMuteButtonPresenter() override;

private:
    struct Toggle : IToggleButton::Listener {
        Toggle(IChoiceValue<engine::ChannelState>& state_, engine::ChannelState on_) : state(state_), on(on_) {}
        void buttonToggled(bool isOn) override { state.set(isOn ? on : engine::ChannelState::Active); }
        IChoiceValue<engine::ChannelState>& state;
        engine::ChannelState on;
    };

    void valueChanged(engine::ChannelState state) override;

    std::unique_ptr<IToggleButton> solo;
    std::unique_ptr<IToggleButton> mute;
    IChoiceValue<engine::ChannelState>& channelState;
    Toggle soloListener{channelState, engine::ChannelState::Solo};
    Toggle muteListener{channelState, engine::ChannelState::Mute};
};

// A speaker button follows the channel whose speaker carries the button's label in the selected
// setup, and is disabled at state 0 while the setup has no such speaker.
class TernaryButtonPresenter final : public IPresenter,
                                     ITernaryButton::Listener,
                                     IChoiceValue<unsigned long>::Listener,
                                     IChoiceValue<engine::ChannelState>::Listener {
public:
    // Raises std::out_of_range for a selected setup beyond the list.
    TernaryButtonPresenter(std::unique_ptr<ITernaryButton> button, std::string label,
                           IChoiceValue<unsigned long>& setup, const std::vector<engine::SpeakerSetup>& setups,
                           const ChannelStateValues& channelStates);
    ~TernaryButtonPresenter() override;

private:
    void ternaryStateChanged(engine::ChannelState state) override;
    void valueChanged(unsigned long setupIndex) override;
    void valueChanged(engine::ChannelState state) override;
    void detach();
    // The button reports the presenter's own writes as if the user had chosen them; those are not
    // passed on.
    void show(engine::ChannelState state);

    std::unique_ptr<ITernaryButton> button;
    std::string label;
    IChoiceValue<unsigned long>& setup;
    const std::vector<engine::SpeakerSetup>& setups;
    ChannelStateValues channelStates;
    std::optional<unsigned long> attached;
    bool showing = false;
};

// Solo (left click) or mute (right click) for a group of speakers of the selected setup: the
// state goes to every channel of the group unless all already have it, in which case all return
// to 0.
class SpeakerGroupButtonPresenter : public IPresenter, IMomentaryButton::Listener {
public:
    ~SpeakerGroupButtonPresenter() override;

protected:
    enum class Group { Horizontal, Height };

    SpeakerGroupButtonPresenter(Group group, std::unique_ptr<IMomentaryButton> button,
                                IChoiceValue<unsigned long>& setup, const std::vector<engine::SpeakerSetup>& setups,
                                const ChannelStateValues& channelStates);
    // Channels of the group in the selected setup.
    std::vector<unsigned long> groupChannels() const;

    std::unique_ptr<IMomentaryButton> button;
    IChoiceValue<unsigned long>& setup;
    const std::vector<engine::SpeakerSetup>& setups;

private:
    void buttonLeftClicked() override;
    void buttonRightClicked() override;
    void apply(engine::ChannelState state);

    Group group;
    ChannelStateValues channelStates;
};

// Speakers at ear height, LFE excluded; always enabled.
class HorizontalButtonPresenter final : public SpeakerGroupButtonPresenter {
public:
    HorizontalButtonPresenter(std::unique_ptr<IMomentaryButton> button, IChoiceValue<unsigned long>& setup,
                              const std::vector<engine::SpeakerSetup>& setups,
                              const ChannelStateValues& channelStates);
};

// Elevated speakers; enabled only while the selected setup has any.
class HeightButtonPresenter final : public SpeakerGroupButtonPresenter, IChoiceValue<unsigned long>::Listener {
public:
    HeightButtonPresenter(std::unique_ptr<IMomentaryButton> button, IChoiceValue<unsigned long>& setup,
                          const std::vector<engine::SpeakerSetup>& setups, const ChannelStateValues& channelStates);
    ~HeightButtonPresenter() override;

private:
    void valueChanged(unsigned long setupIndex) override;
};

// Left click returns every channel to 0.
class ClearButtonPresenter final : public IPresenter, IMomentaryButton::Listener {
public:
    ClearButtonPresenter(std::unique_ptr<IMomentaryButton> button, const ChannelStateValues& channelStates);
    ~ClearButtonPresenter() override;

private:
    void buttonLeftClicked() override;
    void buttonRightClicked() override {}

    std::unique_ptr<IMomentaryButton> button;
    ChannelStateValues channelStates;
};

} // namespace quolt::mirova::core
