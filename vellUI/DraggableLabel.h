#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quolt::vellUI {

// The value text box of the toolkit's sliders: transparent, centred text; dragging on it drags the
// slider, a double-click opens an editor that takes only a plain number.
class DraggableLabel final : public juce::Label {
public:
    DraggableLabel(const juce::Font& font, juce::Colour textColour);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorShown(juce::TextEditor* editor) override;

private:
    juce::Slider* slider() const;
};

} // namespace quolt::vellUI
