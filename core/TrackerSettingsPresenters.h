#pragma once

#include "core/IServices.h"
#include "core/IValues.h"
#include "core/IWidgets.h"
#include "core/PersistentPropertySet.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The settings overlay's head-tracker controls. Each writes the tracker settings of the preferences
// on a user action and shows them again whenever they change. Message thread only.

namespace quolt::mirova::core {

// One on/off option (an input, the inversion of an axis) on a toggle; each click flips it.
class TrackerOptionPresenter final : public IPresenter,
                                     public IToggleButton::Listener,
                                     public TrackerSettingsValue::Listener {
public:
    using Option = bool TrackerSettings::*;

    TrackerOptionPresenter(std::unique_ptr<IToggleButton> toggle, TrackerSettingsValue& settings, Option option);
    ~TrackerOptionPresenter() override;

    void buttonToggled(bool on) override;
    void valueChanged(const TrackerSettings& changed) override;

private:
    std::unique_ptr<IToggleButton> toggle;
    TrackerSettingsValue& settings;
    Option option;
};

// The smoothing time constant in whole milliseconds, 0 (off) to TrackerSettings::maximumSmoothingMs.
class TrackerSmoothingPresenter final : public IPresenter,
                                        public ISlider::Listener,
                                        public TrackerSettingsValue::Listener {
public:
    TrackerSmoothingPresenter(std::unique_ptr<IValueField> field, TrackerSettingsValue& settings);
    ~TrackerSmoothingPresenter() override;

    void sliderValueChanged(float value) override;
    void valueChanged(const TrackerSettings& changed) override;

private:
    std::unique_ptr<IValueField> field;
    TrackerSettingsValue& settings;
};

// The MIDI input menu: "None", then the inputs present when the overlay last opened. A chosen
// input that is absent stays listed (marked so), and chosen, until the user picks another.
class TrackerMidiInputPresenter final : public IPresenter,
                                        public IDropDownMenu::Listener,
                                        public TrackerSettingsValue::Listener,
                                        public IBoolValue::Listener {
public:
    static constexpr const char* noneItem = "None";
    static constexpr const char* absentSuffix = " (not connected)";

    TrackerMidiInputPresenter(std::unique_ptr<IDropDownMenu> menu, TrackerSettingsValue& settings,
                              IBoolValue& shown, std::function<std::vector<std::string>()> availableInputs);
    ~TrackerMidiInputPresenter() override;

    void selectionChanged(unsigned long index) override;
    void valueChanged(const TrackerSettings& changed) override;
    // The overlay opened or closed; opening lists the inputs again.
    void valueChanged(bool open) override;

private:
    void list();

    std::unique_ptr<IDropDownMenu> menu;
    TrackerSettingsValue& settings;
    IBoolValue& shown;
    std::function<std::vector<std::string>()> availableInputs;
    std::vector<std::string> available;
    std::vector<std::string> devices;  // per item; "" for "None"
    std::string listedChoice;
};

// A button that makes the present head orientation straight ahead.
class TrackerRecentrePresenter final : public IPresenter, public IButton::Listener {
public:
    TrackerRecentrePresenter(std::unique_ptr<IButton> button, std::function<void()> recentre);
    ~TrackerRecentrePresenter() override;

    void buttonClicked() override { recentre(); }
    void buttonStateChanged(ButtonState) override {}

private:
    std::unique_ptr<IButton> button;
    std::function<void()> recentre;
};

// The head tracker's status on two one-line labels, refreshed on every ping: the inputs' lines
// joined on the first, the line about the tracker heard last on the second.
class TrackerStatusPresenter final : public IPresenter, public IPinger::Listener {
public:
    TrackerStatusPresenter(std::unique_ptr<ILabel> inputsLine, std::unique_ptr<ILabel> heardLine, IPinger& pinger,
                           std::function<std::string()> status);
    ~TrackerStatusPresenter() override;

    void pinged() override;

    // The two lines of a status text (HeadTracker::describe): all lines but the last joined by "; ",
    // then the last. A single line goes first.
    static std::pair<std::string, std::string> split(const std::string& status);

private:
    std::unique_ptr<ILabel> inputsLine;
    std::unique_ptr<ILabel> heardLine;
    IPinger& pinger;
    std::function<std::string()> status;
    std::string shown;
};

} // namespace quolt::mirova::core
