#include "core/ViewPresenters.h"

#include <utility>

namespace quolt::mirova::core {

ButtonStateSynchronizer::ButtonStateSynchronizer(std::vector<std::unique_ptr<IButton>> buttons_)
    : buttons(std::move(buttons_))
{
    for (auto& button : buttons) {
        button->addListener(this);
    }
}

ButtonStateSynchronizer::~ButtonStateSynchronizer()
{
    for (auto& button : buttons) {
        button->removeListener(this);
    }
}

void ButtonStateSynchronizer::buttonStateChanged(ButtonState state)
{
    if (state == last) {
        return;
    }
    last = state;
    // Each setState reports back at once; the report equals the last state and ends there.
    for (auto& button : buttons) {
        if (button->getState() != state) {
            button->setState(state);
        }
    }
}

BoolValuePresenter::BoolValuePresenter(IBoolValue& value_) : value(value_) {}

BoolValuePresenter::~BoolValuePresenter() { value.removeListener(this); }

void BoolValuePresenter::start()
{
    value.addListener(this);
    show(value.get());
}

HpcFilterEnablementPresenter::HpcFilterEnablementPresenter(std::unique_ptr<ISlider> lowShelf_,
                                                           std::unique_ptr<ISlider> highShelf_, IBoolValue& filterOn)
    : BoolValuePresenter(filterOn), lowShelf(std::move(lowShelf_)), highShelf(std::move(highShelf_))
{
    start();
}

void HpcFilterEnablementPresenter::show(bool on)
{
    lowShelf->setEnabled(on);
    highShelf->setEnabled(on);
}

ComponentVisibilityPresenter::ComponentVisibilityPresenter(std::unique_ptr<IShowable> component_, IBoolValue& visible)
    : BoolValuePresenter(visible), component(std::move(component_))
{
    start();
}

ComponentEnablementPresenter::ComponentEnablementPresenter(std::unique_ptr<IEnableable> component_,
                                                           IBoolValue& enabled)
    : BoolValuePresenter(enabled), component(std::move(component_))
{
    start();
}

RoomViewVisibilityPresenter::RoomViewVisibilityPresenter(std::unique_ptr<IShowable> mainView_,
                                                         std::unique_ptr<IShowable> roomView_,
                                                         IBoolValue& roomViewShown)
    : BoolValuePresenter(roomViewShown), mainView(std::move(mainView_)), roomView(std::move(roomView_))
{
    start();
}

void RoomViewVisibilityPresenter::show(bool roomViewShown)
{
    mainView->setVisibility(!roomViewShown);
    roomView->setVisibility(roomViewShown);
}

WarningOverlayVisibilityPresenter::WarningOverlayVisibilityPresenter(std::unique_ptr<IShowable> overlay_,
                                                                     IBoolValue& configurationValid)
    : BoolValuePresenter(configurationValid), overlay(std::move(overlay_))
{
    start();
}

MainViewPresenter::MainViewPresenter(std::unique_ptr<IEnableable> mainView_, IBoolValue& settingsOpen_,
                                     IBoolValue& infoOpen_, IBoolValue& configurationValid_)
    : mainView(std::move(mainView_)),
      settingsOpen(settingsOpen_),
      infoOpen(infoOpen_),
      configurationValid(configurationValid_)
{
    settingsOpen.addListener(this);
    infoOpen.addListener(this);
    configurationValid.addListener(this);
    update();
}

MainViewPresenter::~MainViewPresenter()
{
    configurationValid.removeListener(this);
    infoOpen.removeListener(this);
    settingsOpen.removeListener(this);
}

void MainViewPresenter::update()
{
    mainView->setEnabled(!settingsOpen.get() && !infoOpen.get() && configurationValid.get());
}

ToggleButtonPresenter::ToggleButtonPresenter(std::unique_ptr<IToggleButton> button_, IBoolValue& value_)
    : BoolValuePresenter(value_), button(std::move(button_))
{
    button->addListener(this);
    start();
}

ToggleButtonPresenter::~ToggleButtonPresenter() { button->removeListener(this); }

LFEGainBoostEnablementPresenter::LFEGainBoostEnablementPresenter(std::unique_ptr<IToggleButton> button_,
                                                                 IBoolValue& value_)
    : ToggleButtonPresenter(std::move(button_), value_)
{
}

VisibilityTogglePresenter::VisibilityTogglePresenter(std::unique_ptr<IToggleButton> button_, IBoolValue& value_)
    : ToggleButtonPresenter(std::move(button_), value_)
{
}

ChoiceTogglesPresenter::ChoiceTogglesPresenter(std::vector<Choice> choices_, IIntValue& value_)
    : choices(std::move(choices_)), value(value_)
{
    for (auto& choice : choices) {
        listeners.push_back(std::make_unique<ToggleListener>(*this, choice.value));
        choice.toggle->addListener(listeners.back().get());
    }
    value.addListener(this);
    valueChanged(value.get());
}

ChoiceTogglesPresenter::~ChoiceTogglesPresenter()
{
    value.removeListener(this);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        choices[i].toggle->removeListener(listeners[i].get());
    }
}

void ChoiceTogglesPresenter::valueChanged(int current)
{
    for (auto& choice : choices) {
        choice.toggle->setToggleState(choice.value == current);
    }
}

void ChoiceTogglesPresenter::select(int choice)
{
    value.set(choice);
    // The clicked toggle has turned itself off when it was already on; show the value again.
    valueChanged(value.get());
}

ButtonClickPresenter::ButtonClickPresenter(std::unique_ptr<IButton> button_) : button(std::move(button_))
{
    button->addListener(this);
}

ButtonClickPresenter::~ButtonClickPresenter() { button->removeListener(this); }

VisibilityButtonPresenter::VisibilityButtonPresenter(std::unique_ptr<IButton> button_, IBoolValue& value_)
    : ButtonClickPresenter(std::move(button_)), value(value_)
{
}

UrlButtonPresenter::UrlButtonPresenter(std::unique_ptr<IButton> button_, const IUrl& url_)
    : ButtonClickPresenter(std::move(button_)), url(url_)
{
}

HelpButtonPresenter::HelpButtonPresenter(std::unique_ptr<IButton> button_, const IPath& path_,
                                         const IFileOpener& opener_)
    : ButtonClickPresenter(std::move(button_)), path(path_), opener(opener_)
{
}

MouseClickPresenter::MouseClickPresenter(std::unique_ptr<IClickable> clickable_, IBoolValue& value_)
    : clickable(std::move(clickable_)), value(value_)
{
    clickable->addListener(this);
}

MouseClickPresenter::~MouseClickPresenter() { clickable->removeListener(this); }

LazyInitializationPresenter::LazyInitializationPresenter(std::function<void()> initialiser_, IBoolValue& value_,
                                                         Predicate predicate_)
    : BoolValuePresenter(value_), initialiser(std::move(initialiser_)), predicate(std::move(predicate_))
{
    start();
}

void LazyInitializationPresenter::show(bool current)
{
    if (initialised || !(predicate ? predicate(current) : current)) {
        return;
    }
    // Marked first: building an overlay may change the value again.
    initialised = true;
    initialiser();
}

} // namespace quolt::mirova::core
