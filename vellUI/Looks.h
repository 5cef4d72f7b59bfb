/*
 * Declares the plug-in's custom drawing for JUCE controls. Each look-and-feel class derives from
 * juce::LookAndFeel_V4 and is built from a core parameter-set record (or a flag, or nothing),
 * keeping its own copy. JUCE calls the overrides whenever a component that has the look set is
 * painted or laid out. Knobs, linear sliders and value fields share SliderLookAndFeel's font and
 * text colour, the toggle looks share a font through an internal base, and icon buttons own their
 * drawings. Meter drawing sits apart, behind the abstract MeterDrawer. As JUCE requires, each
 * look-and-feel object must outlive every component set to use it.
 */
#pragma once

#include "vellUI/core/ParameterSets.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quolt::vellUI {

// The rotary start and end angles (radians, JUCE's convention: 0 at the top, clockwise) of a knob
// whose record gives them in degrees: each clamped to -180..180, ordered, then moved up a turn.
std::pair<float, float> knobRotaryAngles(float startDegrees, float endDegrees);

// A percentage of the record as a fraction clamped to 0..1.
float fractionOfPercent(float percent);

// JUCE's Slider calls createSliderTextBox to build the label that shows its value; the font and
// colour held here are what that override and every slider subclass have to work with.
class SliderLookAndFeel : public juce::LookAndFeel_V4 {
public:
    // Needs no record, so this base can be built on its own as well as through the knob, linear
    // and value-field looks, each of which must pass it a font and a colour.
    SliderLookAndFeel(juce::Font font, juce::Colour textColour);
    juce::Label* createSliderTextBox(juce::Slider& slider) override;
    void setFontColor(juce::Colour colour);

protected:
    // Protected so each slider look can use the same font and colour when it draws or lays out its
    // text.
    juce::Font font;
    juce::Colour textColour;
};

// JUCE's Slider calls drawRotarySlider with proportion as 0..1 of the value range and the start
// and end angles the slider was set up with, and calls getSliderLayout to split the bounds between
// the knob and its text box.
class KnobLookAndFeel final : public SliderLookAndFeel {
public:
    explicit KnobLookAndFeel(const core::KnobParameterSet& record);
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float proportion,
        float startAngle, float endAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

private:
    // A copy of the record taken at construction, so later changes to the caller's record do not
    // reach this look.
    core::KnobParameterSet record;
    float origin, needleThickness, needleLength, dividerThickness, dividerLength;
    unsigned segmentCount, inwardSegmentCount;
};

// JUCE calls drawLinearSlider with sliderPos in pixels, lying between minSliderPos and
// maxSliderPos, plus the slider's style; trackArea is public so other code can find the same
// region the thumb moves in.
class LinearSliderLookAndFeel final : public SliderLookAndFeel {
public:
    explicit LinearSliderLookAndFeel(const core::LinearSliderParameterSet& record);
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
        float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

    // The track: where the thumb can go, in the slider's coordinates.
    juce::Rectangle<int> trackArea(juce::Rectangle<int> bounds) const;

private:
    // Held by value, as in the knob look.
    core::LinearSliderParameterSet record;
    float origin;
};

// Has no fields of its own: the record is only read while constructing, and what the look keeps is
// the font and colour it hands to SliderLookAndFeel.
class ValueFieldLookAndFeel final : public SliderLookAndFeel {
public:
    explicit ValueFieldLookAndFeel(const core::ValueFieldParameterSet& record);
    // Overrides the base's own override, so this class rather than SliderLookAndFeel decides how a
    // value field's label is made.
    juce::Label* createSliderTextBox(juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;
};

// JUCE paints a text button by calling drawButtonBackground first and drawButtonText second,
// telling each whether the mouse is over the button and whether it is held down.
class TextButtonLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    explicit TextButtonLookAndFeel(const core::TextButtonParameterSet& record);
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
        bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    core::TextButtonParameterSet record;
};

// Hooks the same two calls as the text button look, driven by a TernaryButtonParameterSet record
// instead.
class TernaryButtonLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    explicit TernaryButtonLookAndFeel(const core::TernaryButtonParameterSet& record);
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
        bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    core::TernaryButtonParameterSet record;
};

namespace internal {
// The protected constructor means it can only be built as part of a derived toggle look; it holds
// just the font those looks share.
class TextToggleLookAndFeelBase : public juce::LookAndFeel_V4 {
protected:
    explicit TextToggleLookAndFeelBase(juce::Font font);
    juce::Font font;
};

// JUCE calls drawToggleButton to paint the whole toggle in both its on and off state, so this one
// override sets the toggle's look.
class TextToggleLookAndFeel final : public TextToggleLookAndFeelBase {
public:
    explicit TextToggleLookAndFeel(const core::TextToggleParameterSet& record);
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    core::TextToggleParameterSet record;
};

// The looks of the toggles and icon buttons that no design of this plug-in uses.
class VisualizerToggleLookAndFeel final : public TextToggleLookAndFeelBase {
public:
    explicit VisualizerToggleLookAndFeel(const core::TextToggleParameterSetBasic& record);
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    core::TextToggleParameterSetBasic record;
};

// It draws through drawToggleButton, so it only takes effect on a juce::ToggleButton; a TextButton
// given this look would not call that override.
class OutlineTextButtonLookAndFeel final : public TextToggleLookAndFeelBase {
public:
    explicit OutlineTextButtonLookAndFeel(const core::TextToggleParameterSetBasic& record);
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    core::TextToggleParameterSetBasic record;
};

// Icon buttons: three drawings (normal, hover, pressed) stretched over the button.
class DrawableButtonLookAndFeel : public juce::LookAndFeel_V4 {
public:
    // Takes ownership of the three drawings; they live as long as this look and are destroyed with
    // it.
    DrawableButtonLookAndFeel(std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> hover,
        std::unique_ptr<juce::Drawable> pressed);
    void drawDrawableButton(juce::Graphics& g, juce::DrawableButton& button, bool highlighted, bool down) override;

private:
    std::unique_ptr<juce::Drawable> normal, hover, pressed;
};

// Its constructor takes no arguments, so it makes its own three drawings for the base; the cross
// button below works the same way.
class CogButtonLookAndFeel final : public DrawableButtonLookAndFeel {
public:
    CogButtonLookAndFeel();
};

class CrossButtonLookAndFeel final : public DrawableButtonLookAndFeel {
public:
    CrossButtonLookAndFeel();
};
} // namespace internal

// Owns its two symbol drawings as well as a copy of its record; both drawings are freed with the
// look.
class PowerToggleLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    explicit PowerToggleLookAndFeel(const core::PowerToggleParameterSet& record);
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

private:
    core::PowerToggleParameterSet record;
    std::unique_ptr<juce::Drawable> onSymbol, offSymbol;
};

class CheckBoxLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    explicit CheckBoxLookAndFeel(const core::CheckBoxParameterSet& record);
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    // drawTickBox is the hook JUCE's own toggle drawing uses for the box, and it is overridden
    // alongside drawToggleButton; the tick drawing is owned in tick.
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
        bool ticked, bool enabled, bool highlighted, bool down) override;

private:
    core::CheckBoxParameterSet record;
    std::unique_ptr<juce::Drawable> tick;
};

// One object styles both the closed combo box, through the box, font, text-position and label
// hooks, and the popup list it opens, through the menu options, background, item, font and
// window-flag hooks. The combo box's label is a child component, so it picks up this drawLabel.
class DropDownMenuLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    explicit DropDownMenuLookAndFeel(const core::DropDownMenuParameterSet& record);
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
        bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
        const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    // Returns the window style flags JUCE uses when it creates the popup menu's window.
    int getMenuWindowFlags() override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
        int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;
    void drawLabel(juce::Graphics& g, juce::Label& label) override;

private:
    core::DropDownMenuParameterSet record;
    juce::Font font;
    juce::Colour headerTextColour;
};

class TextFieldLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    // The only setting this look takes; there is no record type for text fields.
    explicit TextFieldLookAndFeel(bool showOutline);
    void fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    bool showOutline;
};

// Has no constructor or state. getTooltipBounds places the tooltip on screen from the text, the
// mouse's screen position and the parent area it must stay in. drawTooltip then paints into a box
// of that width and height.
class TooltipLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    juce::Rectangle<int> getTooltipBounds(const juce::String& text, juce::Point<int> screenPosition,
        juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;
};

// Holds no state, so one instance can serve any number of toggles.
class DisclosureTriangleLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
};

// Meter drawing on a drawing area: the base line, the fill bar for a proportion and the indicator.
class MeterDrawer {
public:
    // Virtual, so a drawer can be deleted through a MeterDrawer pointer.
    virtual ~MeterDrawer() = default;
    // All three are const, so drawing never changes a drawer and one drawer can be shared by const
    // code.
    virtual void drawBase(juce::Graphics& g, juce::Rectangle<float> area) const = 0;
    virtual void drawBar(juce::Graphics& g, juce::Rectangle<float> area, float proportion) const = 0;
    virtual void drawIndicator(juce::Graphics& g, juce::Rectangle<float> area, float proportion,
        juce::Colour colour) const = 0;
};

// Colours, corner radius and indicator thickness are fixed at construction, while the area is
// passed on each call, so one drawer serves meters of any size.
class VerticalMeterDrawer final : public MeterDrawer {
public:
    VerticalMeterDrawer(juce::Colour color1, juce::Colour color2, float cornerRadius, float indicatorThickness);
    void drawBase(juce::Graphics& g, juce::Rectangle<float> area) const override;
    void drawBar(juce::Graphics& g, juce::Rectangle<float> area, float proportion) const override;
    void drawIndicator(juce::Graphics& g, juce::Rectangle<float> area, float proportion, juce::Colour colour) const override;

private:
    juce::Colour color1, color2;
    float cornerRadius, indicatorThickness;
};

// Takes the same four settings as the vertical drawer and implements the same three calls.
class HorizontalMeterDrawer final : public MeterDrawer {
public:
    HorizontalMeterDrawer(juce::Colour color1, juce::Colour color2, float cornerRadius, float indicatorThickness);
    void drawBase(juce::Graphics& g, juce::Rectangle<float> area) const override;
    void drawBar(juce::Graphics& g, juce::Rectangle<float> area, float proportion) const override;
    void drawIndicator(juce::Graphics& g, juce::Rectangle<float> area, float proportion, juce::Colour colour) const override;

private:
    juce::Colour color1, color2;
    float cornerRadius, indicatorThickness;
};

// The alpha of a meter bar at a proportion: 255 × p rounded, opaque from 1, clear at or below 0.
juce::uint8 meterBarAlpha(float proportion);

} // namespace quolt::vellUI
