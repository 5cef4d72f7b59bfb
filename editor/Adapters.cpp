#include "editor/Adapters.h"

#include <limits>
#include <stdexcept>

namespace quolt::mirova {

namespace {

core::ButtonState toButtonState(juce::Button::ButtonState state)
{
    switch (state) {
    case juce::Button::buttonOver:
        return core::ButtonState::Over;
    case juce::Button::buttonDown:
        return core::ButtonState::Down;
    default:
        return core::ButtonState::Normal;
    }
}

juce::Button::ButtonState toJuceState(core::ButtonState state)
{
    switch (state) {
    case core::ButtonState::Over:
        return juce::Button::buttonOver;
    case core::ButtonState::Down:
        return juce::Button::buttonDown;
    default:
        return juce::Button::buttonNormal;
    }
}

} // namespace

juce::Component& Component::child(const std::string& name) const
{
    for (auto* c : component.getChildren()) {
        if (c->getName().toStdString() == name) {
            return *c;
        }
    }
    throw std::runtime_error("No such component");
}

int Component::getExplicitFocusOrder(const std::string& childName)
{
    return child(childName).getExplicitFocusOrder();
}

void Component::setExplicitFocusOrder(const std::string& childName, int order)
{
    child(childName).setExplicitFocusOrder(order);
}

void Component::setComponentTitle(const std::string& childName, const std::string& title)
{
    child(childName).setTitle(title);
}

template <typename Interface>
core::ButtonState ButtonEvents<Interface>::getState() const
{
    return toButtonState(button.getState());
}

template <typename Interface>
void ButtonEvents<Interface>::setState(core::ButtonState state)
{
    button.setState(toJuceState(state));
}

template class ButtonEvents<core::IButton>;
template class ButtonEvents<core::ITextButton>;

void TextButton::setText(const std::string& text)
{
    const juce::String newText(text);
    if (button.getButtonText() != newText) {
        button.setButtonText(newText);
        button.repaint();
    }
}

ToggleButton::ToggleButton(juce::Button& button_) : button(button_) { button.addListener(this); }
ToggleButton::~ToggleButton() { button.removeListener(this); }
void ToggleButton::buttonClicked(juce::Button*)
{
    const bool on = button.getToggleState();
    listeners.call([on](Listener& l) { l.buttonToggled(on); });
}

MomentaryButton::MomentaryButton(juce::Component& component_) : component(component_)
{
    component.addMouseListener(this, false);
}
MomentaryButton::~MomentaryButton() { component.removeMouseListener(this); }
void MomentaryButton::mouseUp(const juce::MouseEvent& event)
{
    if (!component.isEnabled()) {
        return;
    }
    if (event.mods.isLeftButtonDown()) {
        listeners.call([](Listener& l) { l.buttonLeftClicked(); });
    } else if (event.mods.isRightButtonDown()) {
        listeners.call([](Listener& l) { l.buttonRightClicked(); });
    }
}

Clickable::Clickable(juce::Component& component_, Trigger trigger_) : component(component_), trigger(trigger_)
{
    // Pictures such as the logos let the mouse through by default; a clickable one takes it.
    component.setInterceptsMouseClicks(true, false);
    component.addMouseListener(this, false);
}
Clickable::~Clickable() { component.removeMouseListener(this); }
void Clickable::mouseDown(const juce::MouseEvent&)
{
    if (trigger != Trigger::up) {
        listeners.call([](Listener& l) { l.clicked(); });
    }
}
void Clickable::mouseUp(const juce::MouseEvent&)
{
    if (trigger != Trigger::down) {
        listeners.call([](Listener& l) { l.clicked(); });
    }
}

TernaryButton::TernaryButton(vellUI::TernaryButton& button_) : button(button_) { button.addListener(this); }
TernaryButton::~TernaryButton() { button.removeListener(this); }
void TernaryButton::setState(engine::ChannelState state)
{
    button.setState(static_cast<vellUI::TernaryButton::State>(static_cast<int>(state)));
}
void TernaryButton::ternaryStateChanged(vellUI::TernaryButton::State state)
{
    const auto channelState = static_cast<engine::ChannelState>(static_cast<int>(state));
    listeners.call([channelState](Listener& l) { l.ternaryStateChanged(channelState); });
}

DropDownMenu::DropDownMenu(juce::ComboBox& menu_) : menu(menu_) { menu.addListener(this); }
DropDownMenu::~DropDownMenu() { menu.removeListener(this); }
void DropDownMenu::setItems(const std::vector<std::string>& items)
{
    menu.clear(juce::dontSendNotification);
    int id = 1;
    for (const auto& item : items) {
        menu.addItem(juce::String::fromUTF8(item.c_str()), id++);
    }
}
void DropDownMenu::setSelectedIndex(unsigned long index)
{
    const int count = menu.getNumItems();
    menu.setSelectedItemIndex(index < static_cast<unsigned long>(count) ? static_cast<int>(index) : -1,
                              juce::dontSendNotification);
}
void DropDownMenu::setItemEnabled(unsigned long index, bool enabled)
{
    if (index < static_cast<unsigned long>(menu.getNumItems())) {
        menu.setItemEnabled(menu.getItemId(static_cast<int>(index)), enabled);
    }
}
void DropDownMenu::comboBoxChanged(juce::ComboBox*)
{
    const int selected = menu.getSelectedItemIndex();
    const unsigned long index =
        selected < 0 ? std::numeric_limits<unsigned long>::max() : static_cast<unsigned long>(selected);
    listeners.call([index](Listener& l) { l.selectionChanged(index); });
}

TextEditor::TextEditor(juce::TextEditor& editor_) : editor(editor_) { editor.addListener(this); }
TextEditor::~TextEditor() { editor.removeListener(this); }
void TextEditor::textEditorTextChanged(juce::TextEditor&)
{
    const auto text = getText();
    listeners.call([&text](Listener& l) { l.textChanged(text); });
}
void TextEditor::textEditorReturnKeyPressed(juce::TextEditor&)
{
    const auto text = getText();
    listeners.call([&text](Listener& l) { l.textFinalized(text); });
}
void TextEditor::textEditorFocusLost(juce::TextEditor&)
{
    const auto text = getText();
    listeners.call([&text](Listener& l) { l.textFinalized(text); });
}

} // namespace quolt::mirova
