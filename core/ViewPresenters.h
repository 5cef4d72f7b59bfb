#pragma once

#include "core/IServices.h"
#include "core/IValues.h"
#include "core/IWidgets.h"
#include "vellserial/path/IPath.h"

#include <functional>
#include <memory>
#include <vector>

// Presenters that switch views, overlays and controls on and off, and the buttons that open them.
// Widget adapters are owned; values and services are referenced and must outlive the presenter.

namespace quolt::mirova::core {

// The buttons that form one visual control hover and press together.
class ButtonStateSynchronizer final : public ISynchronizer, IButton::Listener {
public:
    explicit ButtonStateSynchronizer(std::vector<std::unique_ptr<IButton>> buttons);
    ~ButtonStateSynchronizer() override;

private:
    void buttonClicked() override {}
    void buttonStateChanged(ButtonState state) override;

    std::vector<std::unique_ptr<IButton>> buttons;
    ButtonState last = ButtonState::Normal;
};

// Shows one bool value on a widget, at construction and on every change. Derived presenters call
// start() at the end of their constructor.
class BoolValuePresenter : public IPresenter, IBoolValue::Listener {
public:
    ~BoolValuePresenter() override;

protected:
    explicit BoolValuePresenter(IBoolValue& value);
    void start();
    virtual void show(bool value) = 0;

    IBoolValue& value;

private:
    void valueChanged(bool newValue) override { show(newValue); }
};

// Both shelf knobs are enabled exactly while the headphone filter is on.
class HpcFilterEnablementPresenter final : public BoolValuePresenter {
public:
    HpcFilterEnablementPresenter(std::unique_ptr<ISlider> lowShelf, std::unique_ptr<ISlider> highShelf,
                                 IBoolValue& filterOn);

private:
    void show(bool on) override;

    std::unique_ptr<ISlider> lowShelf;
    std::unique_ptr<ISlider> highShelf;
};

class ComponentVisibilityPresenter final : public BoolValuePresenter {
public:
    ComponentVisibilityPresenter(std::unique_ptr<IShowable> component, IBoolValue& visible);

private:
    void show(bool visible) override { component->setVisibility(visible); }

    std::unique_ptr<IShowable> component;
};

class ComponentEnablementPresenter final : public BoolValuePresenter {
public:
    ComponentEnablementPresenter(std::unique_ptr<IEnableable> component, IBoolValue& enabled);

private:
    void show(bool enabled) override { component->setEnabled(enabled); }

    std::unique_ptr<IEnableable> component;
};

// The main speaker view's background while the flag is false, the room view's while it is true.
class RoomViewVisibilityPresenter final : public BoolValuePresenter {
public:
    RoomViewVisibilityPresenter(std::unique_ptr<IShowable> mainView, std::unique_ptr<IShowable> roomView,
                                IBoolValue& roomViewShown);

private:
    void show(bool roomViewShown) override;

    std::unique_ptr<IShowable> mainView;
    std::unique_ptr<IShowable> roomView;
};

// The warning overlay is visible while the audio configuration is invalid.
class WarningOverlayVisibilityPresenter final : public BoolValuePresenter {
public:
    WarningOverlayVisibilityPresenter(std::unique_ptr<IShowable> overlay, IBoolValue& configurationValid);

private:
    void show(bool configurationValid) override { overlay->setVisibility(!configurationValid); }

    std::unique_ptr<IShowable> overlay;
};

// The main view takes input only while no overlay is open and the audio configuration is valid.
class MainViewPresenter final : public IPresenter, IBoolValue::Listener {
public:
    MainViewPresenter(std::unique_ptr<IEnableable> mainView, IBoolValue& settingsOpen, IBoolValue& infoOpen,
                      IBoolValue& configurationValid);
    ~MainViewPresenter() override;

private:
    void valueChanged(bool) override { update(); }
    void update();

    std::unique_ptr<IEnableable> mainView;
    IBoolValue& settingsOpen;
    IBoolValue& infoOpen;
    IBoolValue& configurationValid;
};

// A toggle button showing a bool value; derived presenters say what a click does to the value.
class ToggleButtonPresenter : public BoolValuePresenter, IToggleButton::Listener {
public:
    ~ToggleButtonPresenter() override;

protected:
    ToggleButtonPresenter(std::unique_ptr<IToggleButton> button, IBoolValue& value);

private:
    void show(bool on) override { button->setToggleState(on); }

    std::unique_ptr<IToggleButton> button;
};

// A click writes the button's new toggle state into the value.
class LFEGainBoostEnablementPresenter final : public ToggleButtonPresenter {
public:
    LFEGainBoostEnablementPresenter(std::unique_ptr<IToggleButton> button, IBoolValue& value);

private:
    void buttonToggled(bool on) override { value.set(on); }
};

// A click toggles the value.
class VisibilityTogglePresenter final : public ToggleButtonPresenter {
public:
    VisibilityTogglePresenter(std::unique_ptr<IToggleButton> button, IBoolValue& value);

private:
    void buttonToggled(bool) override { value.toggle(); }
};

// A row of toggles, one per choice of an int value (the "Latency" preference): exactly the toggle
// of the current value is on. Clicking a toggle selects its choice; clicking the one that is on
// keeps it on. A value that is none of the choices turns every toggle off.
class ChoiceTogglesPresenter final : public IPresenter, IIntValue::Listener {
public:
    struct Choice {
        std::unique_ptr<IToggleButton> toggle;
        int value;
    };
    ChoiceTogglesPresenter(std::vector<Choice> choices, IIntValue& value);
    ~ChoiceTogglesPresenter() override;

private:
    struct ToggleListener final : IToggleButton::Listener {
        ToggleListener(ChoiceTogglesPresenter& owner_, int choice_) : owner(owner_), choice(choice_) {}
        void buttonToggled(bool) override { owner.select(choice); }
        ChoiceTogglesPresenter& owner;
        int choice;
    };

    void valueChanged(int current) override;
    void select(int choice);

    std::vector<Choice> choices;
    std::vector<std::unique_ptr<ToggleListener>> listeners;
    IIntValue& value;
};

// Calls an action on every click of a button.
class ButtonClickPresenter : public IPresenter, IButton::Listener {
public:
    ~ButtonClickPresenter() override;

protected:
    explicit ButtonClickPresenter(std::unique_ptr<IButton> button);

private:
    void buttonStateChanged(ButtonState) override {}

    std::unique_ptr<IButton> button;
};

// A click toggles the value.
class VisibilityButtonPresenter final : public ButtonClickPresenter {
public:
    VisibilityButtonPresenter(std::unique_ptr<IButton> button, IBoolValue& value);

private:
    void buttonClicked() override { value.toggle(); }

    IBoolValue& value;
};

// A click opens the address in the system's browser.
class UrlButtonPresenter final : public ButtonClickPresenter {
public:
    UrlButtonPresenter(std::unique_ptr<IButton> button, const IUrl& url);

private:
    void buttonClicked() override { url.launch(); }

    const IUrl& url;
};

// A click opens the head-measurement document in the system's default application.
class HelpButtonPresenter final : public ButtonClickPresenter {
public:
    HelpButtonPresenter(std::unique_ptr<IButton> button, const IPath& path, const IFileOpener& opener);

private:
    void buttonClicked() override { opener.open(path.getHeadMeasurementDocPath()); }

    const IPath& path;
    const IFileOpener& opener;
};

// Each clicked() toggles the value.
class MouseClickPresenter final : public IPresenter, IClickable::Listener {
public:
    MouseClickPresenter(std::unique_ptr<IClickable> clickable, IBoolValue& value);
    ~MouseClickPresenter() override;

private:
    void clicked() override { value.toggle(); }

    std::unique_ptr<IClickable> clickable;
    IBoolValue& value;
};

// Runs the initialiser once, the first time the predicate holds for the value (checked at
// construction and on every change); used to build an overlay when it is first shown.
class LazyInitializationPresenter final : public BoolValuePresenter {
public:
    using Predicate = std::function<bool(bool)>;

    // An empty predicate stands for the value itself.
    LazyInitializationPresenter(std::function<void()> initialiser, IBoolValue& value, Predicate predicate = {});

private:
    void show(bool value) override;

    std::function<void()> initialiser;
    Predicate predicate;
    bool initialised = false;
};

} // namespace quolt::mirova::core
