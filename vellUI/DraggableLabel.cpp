#include "vellUI/DraggableLabel.h"

namespace quolt::vellUI {

DraggableLabel::DraggableLabel(const juce::Font& font, juce::Colour textColour)
{
    setFont(font);
    setJustificationType(juce::Justification::centred);
    setColour(juce::Label::textColourId, textColour);
    setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    setEditable(false, false, false);
}

juce::Slider* DraggableLabel::slider() const
{
    return dynamic_cast<juce::Slider*>(getParentComponent());
}

namespace {
// A bar-style slider listens to its text box's mouse itself.
bool forwardsTo(const juce::Slider* slider)
{
    return slider != nullptr && slider->getSliderStyle() != juce::Slider::LinearBar
        && slider->getSliderStyle() != juce::Slider::LinearBarVertical;
}
} // namespace

void DraggableLabel::mouseDown(const juce::MouseEvent& event)
{
    if (auto* owner = slider(); forwardsTo(owner))
        owner->mouseDown(event.getEventRelativeTo(owner));
}

void DraggableLabel::mouseDrag(const juce::MouseEvent& event)
{
    if (auto* owner = slider(); forwardsTo(owner))
        owner->mouseDrag(event.getEventRelativeTo(owner));
}

void DraggableLabel::mouseUp(const juce::MouseEvent& event)
{
    if (auto* owner = slider(); forwardsTo(owner))
        owner->mouseUp(event.getEventRelativeTo(owner));
}

void DraggableLabel::mouseDoubleClick(const juce::MouseEvent&)
{
    if (auto* owner = slider(); owner == nullptr || owner->isEnabled())
        showEditor();
}

juce::TextEditor* DraggableLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setJustification(juce::Justification::centred);
    editor->setInputRestrictions(0, "-.0123456789");
    return editor;
}

void DraggableLabel::editorShown(juce::TextEditor* editor)
{
    // The value as a plain number, without the unit.
    if (auto* owner = slider())
        editor->setText(juce::String(owner->getValue(), owner->getNumDecimalPlacesToDisplay()), false);
    editor->selectAll();
}

} // namespace quolt::vellUI
