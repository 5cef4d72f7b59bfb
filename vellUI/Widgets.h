#pragma once

#include "vellUI/Looks.h"
#include "vellUI/core/ParameterSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quolt::vellUI {

class Label final : public juce::Label {
public:
    explicit Label(const core::LabelParameterSet& record);
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    core::LabelParameterSet record;
};

class MultilineText final : public juce::Component {
public:
    explicit MultilineText(const core::MultilineTextParameterSet& record);
    void setText(const std::string& text);
    const std::string& getText() const { return record.text; }
    void paint(juce::Graphics& g) override;

private:
    core::MultilineTextParameterSet record;
};

class TextButton final : public juce::TextButton {
public:
    explicit TextButton(const core::TextButtonParameterSet& record);
    ~TextButton() override;

private:
    TextButtonLookAndFeel look;
};

// A text button holding one of three states; a left click toggles state 1, a right click (or a left
// click with Control) state 2.
class TernaryButton final : public juce::TextButton {
public:
    enum class State { zero = 0, one = 1, two = 2 };
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void ternaryStateChanged(State state) = 0;
    };

    explicit TernaryButton(const core::TernaryButtonParameterSet& record);
    ~TernaryButton() override;

    State getState() const { return state; }
    // Stores the state, repaints and tells the listeners at once; nothing when it is the current one.
    void setState(State newState);
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void mouseDown(const juce::MouseEvent& event) override;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    TernaryButtonLookAndFeel look;
    State state = State::zero;
    std::vector<Listener*> listeners;
};

class TernaryLight final : public juce::Component {
public:
    TernaryLight(const juce::String& name, const core::TernaryLightParameterSet& record);
    void setState(unsigned long index);
    unsigned long getState() const { return state; }
    void paint(juce::Graphics& g) override;

private:
    core::TernaryLightParameterSet record;
    unsigned long state = 0;
};

class TextField final : public juce::TextEditor {
public:
    explicit TextField(const core::TextFieldParameterSet& record);
    ~TextField() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

private:
    core::TextFieldParameterSet record;
    TextFieldLookAndFeel look;
};

class DropDownMenu final : public juce::ComboBox {
public:
    explicit DropDownMenu(const core::DropDownMenuParameterSet& record);
    ~DropDownMenu() override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

private:
    DropDownMenuLookAndFeel look;
};

class ComboBox final : public juce::ComboBox {
public:
    ComboBox();
    ~ComboBox() override;

private:
    DropDownMenuLookAndFeel look;
};

class TextToggle final : public juce::ToggleButton {
public:
    explicit TextToggle(const core::TextToggleParameterSet& record);
    ~TextToggle() override;

private:
    internal::TextToggleLookAndFeel look;
};

class OutlinedTextToggle final : public juce::ToggleButton {
public:
    explicit OutlinedTextToggle(const core::TextToggleParameterSetBasic& record);
    ~OutlinedTextToggle() override;

private:
    internal::OutlineTextButtonLookAndFeel look;
};

class VisualizerToggle final : public juce::ToggleButton {
public:
    explicit VisualizerToggle(const core::TextToggleParameterSetBasic& record);
    ~VisualizerToggle() override;

private:
    internal::VisualizerToggleLookAndFeel look;
};

class DisclosureTriangleToggleButton final : public juce::ToggleButton {
public:
    DisclosureTriangleToggleButton();
    ~DisclosureTriangleToggleButton() override;

private:
    DisclosureTriangleLookAndFeel look;
};

class PowerToggle final : public juce::ToggleButton {
public:
    explicit PowerToggle(const core::PowerToggleParameterSet& record);
    ~PowerToggle() override;

private:
    PowerToggleLookAndFeel look;
};

class CheckBoxToggleButton final : public juce::ToggleButton {
public:
    explicit CheckBoxToggleButton(const core::CheckBoxParameterSet& record);
    ~CheckBoxToggleButton() override;

private:
    CheckBoxLookAndFeel look;
};

// Icon buttons (cog, cross, arrows, music note, link): their look holds the three drawings.
class IconButton final : public juce::DrawableButton {
public:
    IconButton(const juce::String& name, std::unique_ptr<juce::LookAndFeel> look);
    ~IconButton() override;

private:
    std::unique_ptr<juce::LookAndFeel> look;
};

// The value text of a knob for its record's decimals, kilo units, digits and unit.
juce::String knobValueText(double value, const core::KnobParameterSet& record);

class Knob final : public juce::Slider {
public:
    explicit Knob(const core::KnobParameterSet& record);
    ~Knob() override;
    void setFontColor(juce::Colour colour);
    juce::String getTextFromValue(double value) override;
    double getValueFromText(const juce::String& text) override;

private:
    core::KnobParameterSet record;
    KnobLookAndFeel look;
};

// A knob that no design of this plug-in uses; drawn with the knob look's defaults.
class RotarySlider final : public juce::Slider {
public:
    RotarySlider();
    ~RotarySlider() override;

private:
    KnobLookAndFeel look;
};

class LinearSlider final : public juce::Slider {
public:
    explicit LinearSlider(const core::LinearSliderParameterSet& record);
    ~LinearSlider() override;
    void setFontColor(juce::Colour colour);
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    core::LinearSliderParameterSet record;
    LinearSliderLookAndFeel look;
    bool dragging = false;
};

class ValueField final : public juce::Slider {
public:
    explicit ValueField(const core::ValueFieldParameterSet& record);
    ~ValueField() override;
    void setFontColor(juce::Colour colour);
    void setUnit(const std::string& unit);
    juce::String getTextFromValue(double value) override;
    double getValueFromText(const juce::String& text) override;
    void paint(juce::Graphics& g) override;

private:
    core::ValueFieldParameterSet record;
    ValueFieldLookAndFeel look;
};

class Meter final : public juce::Component {
public:
    explicit Meter(const core::MeterParameterSet& record);
    void setRange(float minimum, float maximum);
    float getBar() const { return bar; }
    void setBar(float value);
    float getIndicator() const { return indicator; }
    void setIndicator(float value);
    void setBarAndIndicator(float barValue, float indicatorValue);
    void showWarningColor(bool warning);
    void paint(juce::Graphics& g) override;
    // What a change of level or colour repaints: the drawing area, widened along the bar by the
    // part of the indicator that overhangs its ends. The margin around it never changes.
    juce::Rectangle<int> getLevelArea() const;

private:
    juce::Rectangle<int> getDrawingArea() const;

    core::MeterParameterSet record;
    std::unique_ptr<MeterDrawer> drawer;
    float minimum = 0.0f, maximum = 1.0f;
    float bar = 0.0f, indicator = 0.0f;
    bool warning = false;
};

class Line final : public juce::Component {
public:
    explicit Line(const core::LineParameterSet& record);
    void paint(juce::Graphics& g) override;

private:
    core::LineParameterSet record;
};

class Panel final : public juce::Component {
public:
    explicit Panel(const core::PanelParameterSet& record);
    void paint(juce::Graphics& g) override;

private:
    core::PanelParameterSet record;
};

class SeparatorComponent final : public juce::Component {
public:
    SeparatorComponent();
    void paint(juce::Graphics& g) override;
};

class DimmerComponent final : public juce::Component {
public:
    DimmerComponent();
    void paint(juce::Graphics& g) override;
};

// A picture or drawing stretched over the component. It lies behind the meters, so it is rendered
// once per scale into an image that each meter repaint only copies from.
class BackgroundImage : public juce::Component {
public:
    BackgroundImage(juce::Image picture, std::unique_ptr<juce::Drawable> drawing);
    void paint(juce::Graphics& g) override;

private:
    juce::Image picture;
    std::unique_ptr<juce::Drawable> drawing;
};

class VeltranRoomViewImage final : public BackgroundImage {
public:
    VeltranRoomViewImage();
};

class VeltranSchematicViewImage final : public BackgroundImage {
public:
    VeltranSchematicViewImage();
};

// A logo drawing stretched to fit; a plain word mark when the build has no drawing.
class Logo final : public juce::Component {
public:
    Logo(std::unique_ptr<juce::Drawable> drawing, juce::String wordMark);
    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<juce::Drawable> drawing;
    juce::String wordMark;
};

class FilterIcon final : public juce::Component {
public:
    enum class Shape { lowShelf, bell, highShelf };
    explicit FilterIcon(Shape shape);
    void paint(juce::Graphics& g) override;

private:
    Shape shape;
};

// A triangular pad with a draggable point (barycentric mix of its three corners).
class TrianglePad final : public juce::Component {
public:
    explicit TrianglePad(bool micro);
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

private:
    juce::Path triangle() const;
    bool micro;
    juce::Point<float> point{0.5f, 0.6f}; // in proportions of the bounds
};

} // namespace quolt::vellUI
