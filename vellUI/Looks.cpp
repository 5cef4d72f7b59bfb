#include "vellUI/Looks.h"

#include "vellUI/Artwork.h"
#include "vellUI/Colors.h"
#include "vellUI/DraggableLabel.h"
#include "vellUI/Fonts.h"
#include "vellUI/Widgets.h"

#include <cmath>

namespace quolt::vellUI {

namespace {

constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Button colours picked by state: disabled, pressed, hovered, else normal.
juce::Colour byState(const juce::Button& button, bool highlighted, bool down, juce::Colour disabled,
    juce::Colour click, juce::Colour hover, juce::Colour normal)
{
    if (!button.isEnabled())
        return disabled;
    if (down)
        return click;
    if (highlighted)
        return hover;
    return normal;
}

// Border fill, then background fill inset by the whole-pixel border thickness.
void drawFramedBackground(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour border,
    juce::Colour background, float borderThickness, float cornerSize)
{
    g.setColour(border);
    g.fillRoundedRectangle(bounds, cornerSize);
    const auto inset = static_cast<float>(static_cast<int>(borderThickness));
    g.setColour(background);
    g.fillRoundedRectangle(bounds.reduced(inset), cornerSize);
}

// The arc segments of a knob between a0 and a1, cut by 0.015 rad gaps at the inner boundaries and
// clipped to c0..c1, each segment a sub-path of a centred arc.
juce::Path segmentedArc(float cx, float cy, float radius, float a0, float a1, float c0, float c1, unsigned segments)
{
    constexpr float gap = 0.015f;
    juce::Path path;
    const auto count = segments == 0 ? 1u : segments;
    const float step = (a1 - a0) / static_cast<float>(count);
    for (unsigned i = 0; i < count; ++i) {
        float from = a0 + static_cast<float>(i) * step;
        float to = from + step;
        if (i > 0)
            from += gap;
        if (i + 1 < count)
            to -= gap;
        if (to <= from)
            continue;
        const float clippedFrom = juce::jlimit(from, to, c0);
        const float clippedTo = juce::jlimit(from, to, c1);
        if (clippedTo <= clippedFrom)
            continue;
        path.addCentredArc(cx, cy, radius, radius, 0.0f, clippedFrom, clippedTo, true);
    }
    return path;
}

// A rectangle of the given width reaching inward by `length` from `radius`, turned to `angle`.
void fillRadialBar(juce::Graphics& g, float cx, float cy, float radius, float width, float length, float angle)
{
    juce::Path bar;
    bar.addRectangle(-width / 2.0f, -radius, width, length);
    g.fillPath(bar, juce::AffineTransform::rotation(angle).translated(cx, cy));
}

} // namespace

std::pair<float, float> knobRotaryAngles(float startDegrees, float endDegrees)
{
    auto start = juce::degreesToRadians(juce::jlimit(-180.0f, 180.0f, startDegrees));
    auto end = juce::degreesToRadians(juce::jlimit(-180.0f, 180.0f, endDegrees));
    if (end < start)
        std::swap(start, end);
    return {start + twoPi, end + twoPi};
}

float fractionOfPercent(float percent)
{
    return juce::jlimit(0.0f, 1.0f, percent / 100.0f);
}

// Sliders ------------------------------------------------------------------------------------------

SliderLookAndFeel::SliderLookAndFeel(juce::Font font_, juce::Colour textColour_)
    : font(std::move(font_))
    , textColour(textColour_)
{
}

juce::Label* SliderLookAndFeel::createSliderTextBox(juce::Slider&)
{
    return new DraggableLabel(font, textColour);
}

void SliderLookAndFeel::setFontColor(juce::Colour colour)
{
    textColour = colour;
}

KnobLookAndFeel::KnobLookAndFeel(const core::KnobParameterSet& record_)
    : SliderLookAndFeel(Fonts::get("Heebo Regular").withHeight(record_.fontBodyHeight), record_.textColor)
    , record(record_)
    , origin(fractionOfPercent(record_.origin))
    , needleThickness(fractionOfPercent(record_.needleThickness))
    , needleLength(fractionOfPercent(record_.needleLength))
    , dividerThickness(fractionOfPercent(record_.inwardSegmentDividerThickness))
    , dividerLength(fractionOfPercent(record_.inwardSegmentDividerLength))
    , segmentCount(record_.segmentCount == 0 ? 1 : record_.segmentCount)
    , inwardSegmentCount(record_.inwardSegmentCount == 0 ? 1 : record_.inwardSegmentCount)
{
}

void KnobLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float proportion,
    float startAngle, float endAngle, juce::Slider& slider)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const bool enabled = slider.isEnabled();
    const float thickness = w / 100.0f * record.fillbarThickness;

    // Body.
    const auto bodyInset = 0.94f * thickness;
    const juce::Rectangle<float> body(static_cast<float>(x) + bodyInset, static_cast<float>(y) + bodyInset,
        juce::jmax(0.0f, w - 2.0f * bodyInset), juce::jmax(0.0f, h - 2.0f * bodyInset));
    g.setColour(record.backgroundColor);
    g.fillEllipse(body);
    if (record.borderThickness > 0.0f) {
        g.setColour(record.borderColor);
        g.drawEllipse(body.reduced(record.borderThickness / 2.0f), record.borderThickness);
    }

    const float halfSide = static_cast<float>(juce::jmin(width, height)) / 2.0f;
    const float radius = halfSide - thickness / 2.0f;
    const float cx = static_cast<float>(x + width / 2);
    const float cy = static_cast<float>(y + height / 2);
    const juce::PathStrokeType stroke(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    // Track.
    g.setColour(record.fillbarBackgroundColor);
    g.strokePath(segmentedArc(cx, cy, radius, startAngle, endAngle, startAngle, endAngle, segmentCount), stroke);

    // Fill from the origin to the value, either way round.
    const float valueAngle = startAngle + proportion * (endAngle - startAngle);
    const float originAngle = startAngle + origin * (endAngle - startAngle);
    auto color1 = record.color1;
    auto color2 = record.color2;
    if (!enabled) {
        color1 = color1.withAlpha(static_cast<juce::uint8>(0x4c));
        color2 = color2.withAlpha(static_cast<juce::uint8>(0x4c));
    }
    g.setGradientFill(juce::ColourGradient(color1, static_cast<float>(x), static_cast<float>(y) + h / 2.0f,
        color2, static_cast<float>(x) + w, static_cast<float>(y) + h / 2.0f, false));
    g.strokePath(segmentedArc(cx, cy, radius, startAngle, endAngle, juce::jmin(originAngle, valueAngle),
                     juce::jmax(originAngle, valueAngle), segmentCount),
        stroke);

    // Dividers; on a full turn the last would fall on the first.
    if (dividerLength != 0.0f && dividerThickness != 0.0f) {
        const float dividerRadius = halfSide - thickness;
        const bool fullTurn = startAngle == pi && endAngle == 3.0f * pi;
        const unsigned count = fullTurn ? inwardSegmentCount : inwardSegmentCount + 1;
        g.setColour(record.inwardSegmentDividerColor);
        for (unsigned i = 0; i < count; ++i) {
            const float angle = startAngle + static_cast<float>(i) * (endAngle - startAngle) / static_cast<float>(inwardSegmentCount);
            fillRadialBar(g, cx, cy, dividerRadius, dividerThickness * dividerRadius, dividerLength * dividerRadius, angle);
        }
    }

    if (record.showDrawableKnob) {
        const auto area = juce::Rectangle<float>(static_cast<float>(x), static_cast<float>(y), w, h).reduced(0.14f * w, 0.14f * h);
        auto path = artwork::iconPath(artwork::Icon::knob);
        const auto side = juce::jmin(area.getWidth(), area.getHeight());
        const auto placed = area.withSizeKeepingCentre(side, side);
        path.applyTransform(juce::AffineTransform::scale(side)
                                .translated(placed.getX(), placed.getY())
                                .rotated(valueAngle, area.getCentreX(), area.getCentreY()));
        g.setColour(enabled ? Colors::lightGray : Colors::lightGray.withAlpha(0.3f));
        g.fillPath(path);
        return;
    }
    if (!enabled)
        return;
    g.setColour(Colors::lightGray);
    fillRadialBar(g, cx, cy, halfSide, needleThickness * halfSide, needleLength * halfSide, valueAngle);
}

juce::Slider::SliderLayout KnobLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    const auto w = static_cast<float>(slider.getWidth());
    const auto h = static_cast<float>(slider.getHeight());
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    layout.textBoxBounds = juce::Rectangle<int>::leftTopRightBottom(juce::roundToInt(0.15f * w),
        juce::roundToInt(0.35f * h), juce::roundToInt(0.85f * w), juce::roundToInt(0.65f * h));
    return layout;
}

LinearSliderLookAndFeel::LinearSliderLookAndFeel(const core::LinearSliderParameterSet& record_)
    : SliderLookAndFeel(Fonts::get("Heebo Regular").withHeight(record_.fontBodyHeight), juce::Colours::white)
    , record(record_)
    , origin(fractionOfPercent(record_.origin))
{
}

juce::Rectangle<int> LinearSliderLookAndFeel::trackArea(juce::Rectangle<int> bounds) const
{
    const int textBoxWidth = record.showValueField ? juce::jmin(bounds.getWidth(), 34) : 0;
    return {record.thumbRadius, 0, juce::jmax(bounds.getWidth() - 2 * record.thumbRadius - textBoxWidth, 0),
        bounds.getHeight()};
}

juce::Slider::SliderLayout LinearSliderLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    const auto bounds = slider.getLocalBounds();
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = trackArea(bounds);
    if (record.showValueField)
        layout.textBoxBounds = bounds.withLeft(bounds.getRight() - juce::jmin(bounds.getWidth(), 34));
    return layout;
}

void LinearSliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
    float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    const auto left = static_cast<float>(x);
    const auto w = static_cast<float>(width);
    const float centreY = static_cast<float>(y) + static_cast<float>(height) / 2.0f;

    g.setColour(record.backgroundColor);
    g.fillRoundedRectangle(left, centreY - 0.5f, w, 1.0f, 1.0f);

    const float originX = left + w * origin;
    const float from = juce::jmin(originX, sliderPos);
    const float to = juce::jmax(originX, sliderPos);
    if (to > from) {
        g.setGradientFill(juce::ColourGradient(record.color1, left, centreY, record.color2, left + w, centreY, false));
        g.fillRoundedRectangle(from, centreY - record.fillbarThickness / 2.0f, to - from, record.fillbarThickness,
            record.fillbarThickness / 2.0f);
    }

    const auto r = static_cast<float>(record.thumbRadius);
    g.setColour(record.thumbColor);
    g.fillEllipse(sliderPos - r, centreY - r, 2.0f * r, 2.0f * r);
}

ValueFieldLookAndFeel::ValueFieldLookAndFeel(const core::ValueFieldParameterSet& record)
    : SliderLookAndFeel(Fonts::get("Heebo Regular").withHeight(record.fontBodyHeight), record.textColor)
{
}

juce::Label* ValueFieldLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* label = SliderLookAndFeel::createSliderTextBox(slider);
    label->setColour(juce::Label::textColourId, textColour);
    label->setColour(juce::Label::textWhenEditingColourId, textColour);
    return label;
}

juce::Slider::SliderLayout ValueFieldLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    return {slider.getLocalBounds(), slider.getLocalBounds()};
}

// Buttons ------------------------------------------------------------------------------------------

TextButtonLookAndFeel::TextButtonLookAndFeel(const core::TextButtonParameterSet& record_)
    : record(record_)
{
}

void TextButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
    bool highlighted, bool down)
{
    const auto border = byState(button, highlighted, down, record.disabledStateBorderColor,
        record.clickStateBorderColor, record.hoverStateBorderColor, record.borderColor);
    const auto background = byState(button, highlighted, down, record.disabledStateBackgroundColor,
        record.clickStateBackgroundColor, record.hoverStateBackgroundColor, record.backgroundColor);
    drawFramedBackground(g, button.getLocalBounds().toFloat(), border, background, record.borderThickness,
        record.cornerSize);
}

void TextButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    g.setColour(byState(button, highlighted, down, record.disabledStateTextColor, record.clickStateTextColor,
        record.hoverStateTextColor, record.textColor));
    g.setFont(record.font.withHeight(record.fontBodyHeight));
    g.drawText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

TernaryButtonLookAndFeel::TernaryButtonLookAndFeel(const core::TernaryButtonParameterSet& record_)
    : record(record_)
{
}

void TernaryButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
    bool highlighted, bool down)
{
    const auto* ternary = dynamic_cast<const TernaryButton*>(&button);
    const auto colours = record.colours(ternary != nullptr ? static_cast<int>(ternary->getState()) : 0);
    const auto border = down ? colours.clickBorder : highlighted ? colours.hoverBorder : colours.border;
    drawFramedBackground(g, button.getLocalBounds().toFloat(), border, record.backgroundColor,
        record.borderThickness, record.cornerSize);
}

void TernaryButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto* ternary = dynamic_cast<const TernaryButton*>(&button);
    const auto colours = record.colours(ternary != nullptr ? static_cast<int>(ternary->getState()) : 0);
    if (!button.isEnabled())
        g.setColour(Colors::gainsboro);
    else
        g.setColour(down ? colours.clickText : highlighted ? colours.hoverText : colours.text);
    g.setFont(record.font.withHeight(record.fontBodyHeight));
    g.drawText(button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

namespace internal {

namespace {
// One colour shaded for the button's state: darker pressed, brighter hovered, faint disabled.
juce::Colour shadeByState(juce::Colour colour, const juce::Button& button, bool highlighted, bool down)
{
    if (down)
        colour = colour.darker(0.25f);
    else if (highlighted)
        colour = colour.brighter(0.2f);
    return button.isEnabled() ? colour : colour.withMultipliedAlpha(0.3f);
}
} // namespace

TextToggleLookAndFeelBase::TextToggleLookAndFeelBase(juce::Font font_)
    : font(std::move(font_))
{
}

TextToggleLookAndFeel::TextToggleLookAndFeel(const core::TextToggleParameterSet& record_)
    : TextToggleLookAndFeelBase(record_.font.withHeight(record_.fontBodyHeight))
    , record(record_)
{
}

void TextToggleLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled();
    const auto pick = [&](juce::Colour disabled, juce::Colour onDown, juce::Colour onHover, juce::Colour onNormal,
                          juce::Colour offDown, juce::Colour offHover, juce::Colour offNormal) {
        if (!enabled)
            return disabled;
        if (on)
            return down ? onDown : highlighted ? onHover : onNormal;
        return down ? offDown : highlighted ? offHover : offNormal;
    };
    const auto bounds = button.getLocalBounds();
    g.setColour(pick(record.disabledBackgroundColor, record.onDownBackgroundColor, record.onHoverBackgroundColor,
        record.onNormalBackgroundColor, record.offDownBackgroundColor, record.offHoverBackgroundColor,
        record.offNormalBackgroundColor));
    g.fillRect(bounds);
    g.setColour(pick(record.disabledBorderColor, record.onDownBorderColor, record.onHoverBorderColor,
        record.onNormalBorderColor, record.offDownBorderColor, record.offHoverBorderColor, record.offNormalBorderColor));
    g.drawRect(bounds, 1);

    auto textColour = on ? record.onStateFontColor : record.offStateFontColor;
    if (!enabled)
        textColour = textColour.withMultipliedBrightness(0.5f);
    g.setColour(textColour);
    g.setFont(font);
    g.drawFittedText(on ? record.buttonOnText : record.buttonOffText, bounds, juce::Justification::centred, 1);
}

VisualizerToggleLookAndFeel::VisualizerToggleLookAndFeel(const core::TextToggleParameterSetBasic& record_)
    : TextToggleLookAndFeelBase(Fonts::get("Fira Sans Medium").withHeight(record_.fontBodyHeight))
    , record(record_)
{
}

void VisualizerToggleLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // A filled pill when on, a dim one when off.
    const bool on = button.getToggleState();
    const auto bounds = button.getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(shadeByState(on ? Colors::fillbarLight : Colors::steelGray, button, highlighted, down));
    g.fillRoundedRectangle(bounds, bounds.getHeight() / 2.0f);
    g.setColour(on ? Colors::backgroundDark : Colors::lightGray);
    g.setFont(font);
    g.drawFittedText(on ? record.buttonOnText : record.buttonOffText, button.getLocalBounds(), juce::Justification::centred, 1);
}

OutlineTextButtonLookAndFeel::OutlineTextButtonLookAndFeel(const core::TextToggleParameterSetBasic& record_)
    : TextToggleLookAndFeelBase(Fonts::get("Fira Sans Regular").withHeight(record_.fontBodyHeight))
    , record(record_)
{
}

void OutlineTextButtonLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // An outline that lights up when on.
    const bool on = button.getToggleState();
    const auto bounds = button.getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(shadeByState(on ? Colors::fillbarLight : Colors::lightGray, button, highlighted, down));
    g.drawRoundedRectangle(bounds, 2.0f, 1.0f);
    g.setFont(font);
    g.drawFittedText(on ? record.buttonOnText : record.buttonOffText, button.getLocalBounds(), juce::Justification::centred, 1);
}

DrawableButtonLookAndFeel::DrawableButtonLookAndFeel(std::unique_ptr<juce::Drawable> normal_,
    std::unique_ptr<juce::Drawable> hover_, std::unique_ptr<juce::Drawable> pressed_)
    : normal(std::move(normal_))
    , hover(std::move(hover_))
    , pressed(std::move(pressed_))
{
}

void DrawableButtonLookAndFeel::drawDrawableButton(juce::Graphics& g, juce::DrawableButton& button, bool highlighted, bool down)
{
    const auto* drawing = down ? pressed.get() : highlighted ? hover.get() : normal.get();
    if (drawing != nullptr)
        drawing->drawWithin(g, button.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit,
            button.isEnabled() ? 1.0f : 0.3f);
}

namespace {
// The embedded drawing, else the toolkit's own icon in that colour.
std::unique_ptr<juce::Drawable> drawingOr(const std::string& file, artwork::Icon icon, juce::Colour colour)
{
    if (auto drawing = artwork::drawing(file))
        return drawing;
    return artwork::iconDrawing(icon, colour);
}
} // namespace

CogButtonLookAndFeel::CogButtonLookAndFeel()
    : DrawableButtonLookAndFeel(drawingOr("cog.svg", artwork::Icon::cog, Colors::lightGray),
        drawingOr("cog_hover.svg", artwork::Icon::cog, juce::Colours::white),
        drawingOr("cog_pressed.svg", artwork::Icon::cog, Colors::fillbarLight))
{
}

CrossButtonLookAndFeel::CrossButtonLookAndFeel()
    : DrawableButtonLookAndFeel(drawingOr("cross.svg", artwork::Icon::cross, Colors::lightGray),
        drawingOr("cross_hover.svg", artwork::Icon::cross, juce::Colours::white),
        drawingOr("cross_pressed.svg", artwork::Icon::cross, Colors::fillbarLight))
{
}

} // namespace internal

PowerToggleLookAndFeel::PowerToggleLookAndFeel(const core::PowerToggleParameterSet& record_)
    : record(record_)
    , onSymbol(artwork::drawing("power_on.svg"))
    , offSymbol(artwork::drawing("power_off.svg"))
{
}

void PowerToggleLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto w = static_cast<float>(button.getWidth());
    const auto h = static_cast<float>(button.getHeight());
    const bool on = button.getToggleState();
    const float corner = 0.25f * h * record.cornerSize;
    juce::Path shape;
    shape.addRoundedRectangle(1.0f, 1.0f, w <= 2.0f ? 0.2f : w - 2.0f + 0.2f, juce::jmax(h - 2.0f, 0.0f), corner,
        corner, record.curveTopLeft, record.curveTopRight, record.curveBottomLeft, record.curveBottomRight);
    if (on)
        g.setColour(down ? record.activeClickColor : highlighted ? record.activeHoverColor : record.activeFillColor);
    else
        g.setColour(down ? record.inactiveClickColor : highlighted ? record.inactiveHoverColor : record.inactiveFillColor);
    g.fillPath(shape);

    const juce::Rectangle<float> symbolArea(1.0f, 1.0f + 0.2f * h, juce::jmax(w - 2.0f, 0.0f), 0.6f * h);
    if (const auto* symbol = on ? onSymbol.get() : offSymbol.get()) {
        symbol->drawWithin(g, symbolArea, juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    artwork::drawIcon(g, on ? artwork::Icon::powerOn : artwork::Icon::powerOff, symbolArea,
        on ? Colors::backgroundDark : Colors::lightGray);
}

CheckBoxLookAndFeel::CheckBoxLookAndFeel(const core::CheckBoxParameterSet& record_)
    : record(record_)
    , tick(artwork::drawing("tick.svg"))
{
}

void CheckBoxLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    drawTickBox(g, button, 1.375f, 1.375f, static_cast<float>(button.getWidth()) - 2.75f,
        static_cast<float>(button.getHeight()) - 2.75f, button.getToggleState(), button.isEnabled(), highlighted, down);
}

void CheckBoxLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
    float h, bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> box(x, y, juce::jmax(w, 0.0f), juce::jmax(h, 0.0f));
    if (ticked) {
        g.setColour(record.backgroundColor);
        g.fillRoundedRectangle(box, 2.0f);
        const auto tickArea = box.reduced(box.getWidth() / 4.0f, box.getHeight() / 4.0f);
        const auto tickColour = component.findColour(juce::ToggleButton::tickColourId);
        if (tick != nullptr) {
            // The drawing is black; it takes the tick colour.
            auto coloured = tick->createCopy();
            coloured->replaceColour(juce::Colours::black, tickColour);
            coloured->drawWithin(g, tickArea, juce::RectanglePlacement::centred, 1.0f);
        } else {
            artwork::drawIcon(g, artwork::Icon::tick, tickArea, tickColour);
        }
    }
    g.setColour(record.outlineColor);
    g.drawRoundedRectangle(box, 2.0f, 0.75f);
}

// Drop-down menu ----------------------------------------------------------------------------------

DropDownMenuLookAndFeel::DropDownMenuLookAndFeel(const core::DropDownMenuParameterSet& record_)
    : record(record_)
    , font(Fonts::get("Heebo Regular").withHeight(record_.fontBodyHeight))
    , headerTextColour(record_.fontColor)
{
}

void DropDownMenuLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto bounds = juce::Rectangle<int>(width, height).toFloat();
    g.setColour(Colors::backgroundDark);
    g.fillRoundedRectangle(bounds, 2.0f);
    g.setColour(record.backgroundColor);
    g.fillRoundedRectangle(bounds, 2.0f);
    g.setColour(record.borderColor);
    g.drawRoundedRectangle(bounds, 2.0f, record.borderThickness);
}

void DropDownMenuLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
    bool isActive, bool isHighlighted, bool, bool, const juce::String& text, const juce::String&, const juce::Drawable*,
    const juce::Colour*)
{
    if (isSeparator) {
        g.setColour(record.borderColor);
        g.fillRect(area.withSizeKeepingCentre(area.getWidth() - 12, 1));
        return;
    }
    auto textColour = record.fontColor;
    if (isHighlighted && isActive) {
        g.setColour(record.selectionBackgroundColor);
        g.fillRect(area);
        textColour = juce::Colours::black;
    }
    if (!isActive)
        textColour = textColour.withMultipliedAlpha(0.3f);
    g.setColour(textColour);
    g.setFont(font);
    g.drawText(text, area.withTrimmedLeft(6), juce::Justification::centredLeft, true);
}

juce::Font DropDownMenuLookAndFeel::getPopupMenuFont()
{
    return font;
}

int DropDownMenuLookAndFeel::getMenuWindowFlags()
{
    return 0;
}

void DropDownMenuLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
    int, juce::ComboBox& box)
{
    const bool over = box.isMouseOver(true);
    headerTextColour = isButtonDown ? record.clickStateHeaderFontColor
                                    : over ? record.hoverStateHeaderFontColor : record.fontColor;
    const auto border = isButtonDown ? record.clickStateHeaderBorderColor
                                     : over ? record.hoverStateHeaderBorderColor : record.borderColor;
    const auto arrowColour = isButtonDown ? record.clickStateArrowColor
                                          : over ? record.hoverStateArrowColor : record.arrowColor;
    const auto bounds = juce::Rectangle<int>(width, height).toFloat();
    g.setColour(record.backgroundColor);
    g.fillRoundedRectangle(bounds, 2.0f);
    g.setColour(border);
    g.drawRoundedRectangle(bounds, 2.0f, record.borderThickness);

    const float arrowHeight = 0.199f * static_cast<float>(height);
    const float arrowWidth = 1.912f * arrowHeight;
    const float left = static_cast<float>(width) - arrowWidth - 7.0f;
    const float top = (static_cast<float>(height) - arrowHeight) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle(left, top, left + arrowWidth, top, left + arrowWidth / 2.0f, top + arrowHeight);
    g.setColour(arrowColour);
    g.fillPath(arrow); // the header label draws after this, in the colour just chosen
}

juce::Font DropDownMenuLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return font;
}

void DropDownMenuLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(box.getLocalBounds());
    label.setBorderSize(juce::BorderSize<int>(1, 6, 1, 6));
    label.setFont(font);
}

juce::PopupMenu::Options DropDownMenuLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label)
        .withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::downwards);
}

void DropDownMenuLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    if (label.isBeingEdited())
        return;
    g.setColour(headerTextColour);
    g.setFont(font);
    const auto x = juce::jmin(6, label.getWidth());
    g.drawText(label.getText(), label.getLocalBounds().withTrimmedLeft(x), juce::Justification::centredLeft, true);
}

// Text field and tooltip ---------------------------------------------------------------------------

TextFieldLookAndFeel::TextFieldLookAndFeel(bool showOutline_)
    : showOutline(showOutline_)
{
}

void TextFieldLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(juce::Rectangle<int>(width, height).toFloat().reduced(0.5f), 2.0f);
}

void TextFieldLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!showOutline)
        return;
    g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
    g.drawRect(juce::Rectangle<int>(width, height).toFloat().reduced(0.5f), 1.0f);
}

namespace {
juce::TextLayout tooltipLayout(const juce::String& text)
{
    juce::AttributedString string;
    string.setJustification(juce::Justification::centred);
    string.setWordWrap(juce::AttributedString::byWord);
    string.append(text, Fonts::get("Unit Pro Light").withHeight(13.0f), juce::Colours::white);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(string, 1000.0f);
    return layout;
}
} // namespace

juce::Rectangle<int> TooltipLookAndFeel::getTooltipBounds(const juce::String& text, juce::Point<int> position,
    juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout(text);
    const int width = static_cast<int>(std::ceil(layout.getWidth())) + 14;
    const int height = static_cast<int>(std::ceil(layout.getHeight())) + 6;
    const int x = position.x > parentArea.getCentreX() ? position.x - width - 12 : position.x + 24;
    const int y = position.y > parentArea.getCentreY() ? position.y - height - 6 : position.y + 6;
    return juce::Rectangle<int>(x, y, width, height).constrainedWithin(parentArea);
}

void TooltipLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int>(width, height).toFloat();
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(bounds, 2.0f);
    g.setColour(juce::Colour(0xff555555));
    g.drawRoundedRectangle(bounds.reduced(0.5f), 2.0f, 1.0f);
    tooltipLayout(text).draw(g, bounds);
}

void DisclosureTriangleLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    // Points right when closed, down when open.
    auto area = button.getLocalBounds().toFloat();
    auto path = artwork::iconPath(artwork::Icon::disclosure);
    const auto side = juce::jmin(area.getWidth(), area.getHeight());
    const auto placed = area.withSizeKeepingCentre(side, side);
    auto transform = juce::AffineTransform::scale(side).translated(placed.getX(), placed.getY());
    if (!button.getToggleState())
        transform = transform.rotated(-pi / 2.0f, placed.getCentreX(), placed.getCentreY());
    path.applyTransform(transform);
    g.setColour(highlighted ? juce::Colours::white : Colors::lightGray);
    g.fillPath(path);
}

// Meters ------------------------------------------------------------------------------------------

juce::uint8 meterBarAlpha(float proportion)
{
    if (!(proportion > 0.0f))
        return 0;
    if (proportion >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(juce::roundToInt(255.0f * proportion));
}

VerticalMeterDrawer::VerticalMeterDrawer(juce::Colour color1_, juce::Colour color2_, float cornerRadius_,
    float indicatorThickness_)
    : color1(color1_), color2(color2_), cornerRadius(cornerRadius_), indicatorThickness(indicatorThickness_)
{
}

void VerticalMeterDrawer::drawBase(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const float half = area.getWidth() / 2.0f;
    const float top = area.getY() + half;
    const float length = juce::jmax(0.0f, area.getHeight() - area.getWidth());
    g.setGradientFill(juce::ColourGradient(Colors::controlBase.withAlpha(static_cast<juce::uint8>(0x1a)),
        area.getCentreX(), area.getBottom(), Colors::controlBase, area.getCentreX(), area.getY(), false));
    g.fillRoundedRectangle(area.getCentreX() - 0.5f, top, 1.0f, length, 1.0f);
}

void VerticalMeterDrawer::drawBar(juce::Graphics& g, juce::Rectangle<float> area, float proportion) const
{
    const float p = juce::jlimit(0.0f, 1.0f, proportion);
    const auto alpha = meterBarAlpha(proportion);
    const float height = p * area.getHeight();
    if (height <= 0.0f || alpha == 0)
        return;
    const float corner = 0.5f * area.getWidth() * cornerRadius;
    juce::Path bar;
    bar.addRoundedRectangle(area.getX(), area.getBottom() - height, area.getWidth(), height, corner, corner, false,
        false, true, true);
    g.setGradientFill(juce::ColourGradient(color1.withAlpha(alpha), area.getX(), area.getBottom(),
        color2.withAlpha(alpha), area.getX(), area.getY(), false));
    g.fillPath(bar);
}

void VerticalMeterDrawer::drawIndicator(juce::Graphics& g, juce::Rectangle<float> area, float proportion,
    juce::Colour colour) const
{
    const float centre = area.getBottom() - proportion * area.getHeight();
    g.setColour(colour);
    g.fillRect(area.getX(), centre - indicatorThickness / 2.0f, area.getWidth(), indicatorThickness);
}

HorizontalMeterDrawer::HorizontalMeterDrawer(juce::Colour color1_, juce::Colour color2_, float cornerRadius_,
    float indicatorThickness_)
    : color1(color1_), color2(color2_), cornerRadius(cornerRadius_), indicatorThickness(indicatorThickness_)
{
}

void HorizontalMeterDrawer::drawBase(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const float half = area.getHeight() / 2.0f;
    const float left = area.getX() + half;
    const float length = juce::jmax(0.0f, area.getWidth() - area.getHeight());
    g.setGradientFill(juce::ColourGradient(Colors::controlBase.withAlpha(static_cast<juce::uint8>(0x1a)),
        area.getX(), area.getCentreY(), Colors::controlBase, area.getRight(), area.getCentreY(), false));
    g.fillRoundedRectangle(left, area.getCentreY() - 0.5f, length, 1.0f, 1.0f);
}

void HorizontalMeterDrawer::drawBar(juce::Graphics& g, juce::Rectangle<float> area, float proportion) const
{
    const float p = juce::jlimit(0.0f, 1.0f, proportion);
    const auto alpha = meterBarAlpha(proportion);
    const float width = p * area.getWidth();
    if (width <= 0.0f || alpha == 0)
        return;
    const float corner = 0.5f * area.getHeight() * cornerRadius;
    juce::Path bar;
    bar.addRoundedRectangle(area.getX(), area.getY(), width, area.getHeight(), corner, corner, true, false, true, false);
    g.setGradientFill(juce::ColourGradient(color1.withAlpha(alpha), area.getX(), area.getY(), color2.withAlpha(alpha),
        area.getRight(), area.getY(), false));
    g.fillPath(bar);
}

void HorizontalMeterDrawer::drawIndicator(juce::Graphics& g, juce::Rectangle<float> area, float proportion,
    juce::Colour colour) const
{
    const float centre = area.getX() + proportion * area.getWidth();
    g.setColour(colour);
    g.fillRect(centre - indicatorThickness / 2.0f, area.getY(), indicatorThickness, area.getHeight());
}

} // namespace quolt::vellUI
