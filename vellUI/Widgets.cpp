/*
 * Builds the program's widgets from parameter records. Each widget keeps its own copy of the
 * record or hands it to a look-and-feel member, and takes colours, fonts and styles from it in its
 * constructor. Widgets whose record gives hover and click colours swap them on mouse events.
 * Widgets that install a member look-and-feel clear it in their destructor, because the member is
 * destroyed before the juce::Component base, which must not keep pointing at it. Shared helpers
 * turn the record's alignment into a justification and format numbers with a fixed number of
 * decimals and a unit.
 */
#include "vellUI/Widgets.h"

#include "vellUI/Artwork.h"
#include "vellUI/Colors.h"
#include "vellUI/Fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quolt::vellUI {

namespace {

juce::Justification justificationOf(core::TextAlignment alignment)
{
    // Left, and any value not listed in the switch, falls through to centred-left.
    switch (alignment) {
    case core::TextAlignment::Center: return juce::Justification::centred;
    case core::TextAlignment::Right: return juce::Justification::centredRight;
    case core::TextAlignment::Left: break;
    }
    return juce::Justification::centredLeft;
}

juce::String fromUtf8(const std::string& text)
{
    // The byte count is passed explicitly, so the conversion reads exactly the string's bytes.
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// Fixed notation with exactly that many decimals; a value that rounds to zero shows no sign.
juce::String fixed(double value, int decimals)
{
    char buffer[64];
    // "%.*f" takes the decimal count from the argument list; fixed(1.005, 2) gives the text
    // snprintf rounds to, with two decimals.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    juce::String text(buffer);
    // The check catches a negative zero such as "-0.00" from -0.004: only '-', '0' and '.' appear,
    // so the sign is dropped. "-0.01" keeps its sign because of the '1'.
    if (text.startsWithChar('-') && text.containsOnly("-0."))
        text = text.substring(1);
    return text;
}

} // namespace

// Texts ---------------------------------------------------------------------------------------------

Label::Label(const core::LabelParameterSet& record_)
    : juce::Label({}, fromUtf8(record_.text))
    , record(record_)
{
    // The record's font is used at the record's body height, not at its own height.
    setFont(record.font.withHeight(record.fontBodyHeight));
    setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::textColourId, record.textColor);
    setJustificationType(justificationOf(record.textAlignment));
    setBorderSize({});
    // The label is cached as an image and is redrawn only when it changes, such as on the colour
    // swaps below.
    setBufferedToImage(true);
}

void Label::mouseEnter(const juce::MouseEvent& event)
{
    // The hover colour is set before the base handler runs, so the base behaviour of juce::Label
    // still happens.
    setColour(juce::Label::textColourId, record.hoverStateTextColor);
    juce::Label::mouseEnter(event);
}

void Label::mouseExit(const juce::MouseEvent& event)
{
    setColour(juce::Label::textColourId, record.textColor);
    juce::Label::mouseExit(event);
}

void Label::mouseDown(const juce::MouseEvent& event)
{
    setColour(juce::Label::textColourId, record.clickStateTextColor);
    juce::Label::mouseDown(event);
}

void Label::mouseUp(const juce::MouseEvent& event)
{
    // Releasing the button goes back to the hover colour, not the normal one, because the pointer
    // is taken to still be over the label; mouseExit restores the normal colour.
    setColour(juce::Label::textColourId, record.hoverStateTextColor);
    juce::Label::mouseUp(event);
}

MultilineText::MultilineText(const core::MultilineTextParameterSet& record_)
    : record(record_)
{
}

void MultilineText::setText(const std::string& text)
{
    // The text lives only in this widget's copy of the record, and the next paint lays it out
    // again.
    record.text = text;
    repaint();
}

void MultilineText::paint(juce::Graphics& g)
{
    g.fillAll(record.backgroundColor);
    juce::AttributedString text;
    text.append(fromUtf8(record.text), record.font.withHeight(record.fontBodyHeight), record.textColor);
    text.setJustification(justificationOf(record.textAlignment));
    text.setWordWrap(juce::AttributedString::byWord);
    text.setLineSpacing(record.spacing); // extra pixels between lines
    juce::TextLayout layout;
    // The layout is rebuilt at the current width on every paint, so the word wrapping follows each
    // resize.
    layout.createLayout(text, static_cast<float>(getWidth()));
    layout.draw(g, getLocalBounds().toFloat());
}

// Buttons -------------------------------------------------------------------------------------------

TextButton::TextButton(const core::TextButtonParameterSet& record)
    : juce::TextButton(fromUtf8(record.buttonText))
    , look(record)
{
    // The button draws through its own look-and-feel built from the record; the destructor clears
    // it before that member goes away.
    setLookAndFeel(&look);
}

TextButton::~TextButton()
{
    setLookAndFeel(nullptr);
}

TernaryButton::TernaryButton(const core::TernaryButtonParameterSet& record)
    : juce::TextButton(fromUtf8(record.buttonText))
    , look(record)
{
    setLookAndFeel(&look);
}

TernaryButton::~TernaryButton()
{
    setLookAndFeel(nullptr);
}

void TernaryButton::setState(State newState)
{
    // Setting the same state again does nothing: no repaint and no listener calls.
    if (newState == state)
        return;
    state = newState;
    repaint();
    // The loop iterates over a copy, so a listener may add or remove listeners during its
    // callback.
    const auto current = listeners;
    for (auto* listener : current)
        listener->ternaryStateChanged(newState);
}

void TernaryButton::addListener(Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void TernaryButton::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void TernaryButton::mouseDown(const juce::MouseEvent& event)
{
    // The base handler runs first, so the normal press handling of juce::TextButton happens even
    // when this method returns early.
    juce::TextButton::mouseDown(event);
    if (!isEnabled())
        return;
    State target;
    // A right click, or Ctrl with a left click, targets state two; a plain left click targets
    // state one; any other button leaves the state alone.
    if (event.mods.isRightButtonDown() || (event.mods.isLeftButtonDown() && event.mods.isCtrlDown()))
        target = State::two;
    else if (event.mods.isLeftButtonDown())
        target = State::one;
    else
        return;
    // Pressing for the state already set toggles back to zero; from state one, a left click gives
    // zero and a right click gives two.
    setState(state == target ? State::zero : target);
}

void TernaryButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const bool disabled = !isEnabled();
    // A disabled button is drawn inside a layer at 30% opacity, which dims background and text
    // together.
    if (disabled)
        g.beginTransparencyLayer(0.3f);
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground(g, *this, findColour(juce::TextButton::buttonColourId), highlighted, down);
    lf.drawButtonText(g, *this, highlighted, down);
    if (disabled)
        g.endTransparencyLayer();
}

TernaryLight::TernaryLight(const juce::String& name, const core::TernaryLightParameterSet& record_)
    : juce::Component(name)
    , record(record_)
{
}

void TernaryLight::setState(unsigned long index)
{
    if (index == state)
        return;
    state = index;
    repaint();
}

void TernaryLight::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(bounds, record.outerCornerSize);
    // Index 1 uses state2Color and index 2 uses state3Color; 0 and any other index use
    // state1Color.
    const auto colour = state == 1 ? record.state2Color : state == 2 ? record.state3Color : record.state1Color;
    const auto t = record.borderThickness;
    // The inner area is inset by the border thickness and its size is clamped at zero; for 20×10
    // with thickness 3, it is 14×4 at (3, 3).
    const juce::Rectangle<float> inner(t, t, juce::jmax(0.0f, bounds.getWidth() - 2 * t), juce::jmax(0.0f, bounds.getHeight() - 2 * t));
    g.setColour(colour);
    g.fillRoundedRectangle(inner, record.innerCornerSize);
}

TextToggle::TextToggle(const core::TextToggleParameterSet& record)
    : look(record)
{
    setLookAndFeel(&look);
}

TextToggle::~TextToggle()
{
    setLookAndFeel(nullptr);
}

OutlinedTextToggle::OutlinedTextToggle(const core::TextToggleParameterSetBasic& record)
    : look(record)
{
    setLookAndFeel(&look);
}

OutlinedTextToggle::~OutlinedTextToggle()
{
    setLookAndFeel(nullptr);
}

VisualizerToggle::VisualizerToggle(const core::TextToggleParameterSetBasic& record)
    : look(record)
{
    setLookAndFeel(&look);
}

VisualizerToggle::~VisualizerToggle()
{
    setLookAndFeel(nullptr);
}

DisclosureTriangleToggleButton::DisclosureTriangleToggleButton()
{
    setLookAndFeel(&look);
}

DisclosureTriangleToggleButton::~DisclosureTriangleToggleButton()
{
    setLookAndFeel(nullptr);
}

PowerToggle::PowerToggle(const core::PowerToggleParameterSet& record)
    : look(record)
{
    setLookAndFeel(&look);
}

PowerToggle::~PowerToggle()
{
    setLookAndFeel(nullptr);
}

CheckBoxToggleButton::CheckBoxToggleButton(const core::CheckBoxParameterSet& record)
    : look(record)
{
    // The tick colour is a fixed dark colour, not one taken from the record.
    setColour(juce::ToggleButton::tickColourId, Colors::backgroundDark);
    setLookAndFeel(&look);
}

CheckBoxToggleButton::~CheckBoxToggleButton()
{
    setLookAndFeel(nullptr);
}

// Unlike the other widgets, this one owns a look-and-feel passed in by the caller.
IconButton::IconButton(const juce::String& name, std::unique_ptr<juce::LookAndFeel> look_)
    : juce::DrawableButton(name, juce::DrawableButton::ImageStretched)
    , look(std::move(look_))
{
    setLookAndFeel(look.get());
}

IconButton::~IconButton()
{
    // Clearing the look-and-feel first keeps the base from pointing at it once the unique_ptr
    // member has freed it.
    setLookAndFeel(nullptr);
}

// Text field and menus ------------------------------------------------------------------------------

TextField::TextField(const core::TextFieldParameterSet& record_)
    : record(record_)
    , look(record_.showOutline)
{
    setLookAndFeel(&look);
    // Multi-line mode also lets Return start a new line; in single-line mode Return does not
    // insert one.
    setMultiLine(record.isMultiLine, true);
    setReturnKeyStartsNewLine(record.isMultiLine);
    setReadOnly(record.isReadOnly);
    setFont(record.font.withHeight(record.fontBodyHeight));
    setJustification(justificationOf(record.textAlignment));
    setLineSpacing(record.lineSpacing);
    setColour(juce::TextEditor::textColourId, record.textColor);
    setColour(juce::TextEditor::backgroundColourId, record.backgroundColor);
    setColour(juce::TextEditor::highlightColourId, record.highlightColor);
    setColour(juce::TextEditor::outlineColourId, record.outlineColor);
    // The focused outline uses the same colour as the normal one, so gaining focus does not change
    // the outline.
    setColour(juce::TextEditor::focusedOutlineColourId, record.outlineColor);
    setColour(juce::CaretComponent::caretColourId, record.caretColor);
    // The hint text is drawn at half the alpha of the text colour.
    setTextToShowWhenEmpty(fromUtf8(record.hintText), record.textColor.withMultipliedAlpha(0.5f));
    // The text is set without a change notification, so the initial text does not look like an
    // edit to listeners.
    setText(fromUtf8(record.text), false);
}

TextField::~TextField()
{
    setLookAndFeel(nullptr);
}

void TextField::mouseDown(const juce::MouseEvent& event)
{
    // The background goes to the click colour on press and to the hover colour on release, and
    // back to the normal colour only when the pointer leaves.
    setColour(juce::TextEditor::backgroundColourId, record.clickStateBackgroundColor);
    juce::TextEditor::mouseDown(event);
}

void TextField::mouseUp(const juce::MouseEvent& event)
{
    setColour(juce::TextEditor::backgroundColourId, record.hoverStateBackgroundColor);
    juce::TextEditor::mouseUp(event);
}

void TextField::mouseEnter(const juce::MouseEvent& event)
{
    setColour(juce::TextEditor::backgroundColourId, record.hoverStateBackgroundColor);
    juce::TextEditor::mouseEnter(event);
}

void TextField::mouseExit(const juce::MouseEvent& event)
{
    setColour(juce::TextEditor::backgroundColourId, record.backgroundColor);
    juce::TextEditor::mouseExit(event);
}

DropDownMenu::DropDownMenu(const core::DropDownMenuParameterSet& record)
    : look(record)
{
    setLookAndFeel(&look);
}

DropDownMenu::~DropDownMenu()
{
    setLookAndFeel(nullptr);
}

void DropDownMenu::mouseEnter(const juce::MouseEvent& event)
{
    juce::ComboBox::mouseEnter(event);
    // The whole box is repainted when the pointer enters or leaves, so the look-and-feel can
    // redraw it for hover.
    repaint();
}

void DropDownMenu::mouseExit(const juce::MouseEvent& event)
{
    juce::ComboBox::mouseExit(event);
    repaint();
}

ComboBox::ComboBox()
    : look(core::DropDownMenuParameterSet{})
{
    setLookAndFeel(&look);
}

ComboBox::~ComboBox()
{
    setLookAndFeel(nullptr);
}

// Sliders -------------------------------------------------------------------------------------------

juce::String knobValueText(double value, const core::KnobParameterSet& record)
{
    const int decimals = static_cast<int>(record.decimalCount);
    // Values smaller in magnitude than the last shown decimal become exactly zero; with 2
    // decimals, 0.004 shows as "0.00".
    if (std::abs(value) < std::pow(10.0, -decimals))
        value = 0.0;
    juce::String text;
    if (!record.showKiloUnits) {
        text = fixed(value, decimals);
    } else {
        // With kilo units, values of 1000 or more are shown in thousands with a "k" suffix.
        const bool kilo = std::abs(value) >= 1000.0;
        if (kilo)
            value /= 1000.0;
        const auto integer = static_cast<long long>(std::abs(value));
        const int integerDigits = integer == 0 ? 1 : static_cast<int>(std::to_string(integer).size());
        // The decimals fill numberOfDigits after the integer digits: with 3 digits, 1500 gives
        // "1.50k", 12345 gives "12.3k" and 250 gives "250". decimalCount then plays no part beyond
        // the zeroing above.
        const int places = juce::jmax(0, static_cast<int>(record.numberOfDigits) - integerDigits);
        text = fixed(value, places) + (kilo ? "k" : "");
    }
    return text + fromUtf8(record.unit);
}

namespace {
void makeTextBox(juce::Slider& slider)
{
    // The text box is sized to the slider's current width and height and is display-only.
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, slider.getWidth(), slider.getHeight());
    slider.setTextBoxIsEditable(false);
}
} // namespace

Knob::Knob(const core::KnobParameterSet& record_)
    : record(record_)
    , look(record_)
{
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // The record's start and end angles go through knobRotaryAngles; the final true makes the knob
    // stop at the ends instead of wrapping around.
    const auto [start, end] = knobRotaryAngles(record.startAngle, record.endAngle);
    setRotaryParameters(start, end, true);
    // juce::Slider clamps values set on the knob to 0..99999.
    setRange(0.0, 99999.0);
    setNumDecimalPlacesToDisplay(static_cast<int>(record.decimalCount));
    setLookAndFeel(&look);
    makeTextBox(*this);
}

Knob::~Knob()
{
    setLookAndFeel(nullptr);
}

void Knob::setFontColor(juce::Colour colour)
{
    look.setFontColor(colour);
    // lookAndFeelChanged makes the slider rebuild its parts, so the new font colour reaches the
    // text box already shown.
    lookAndFeelChanged();
}

juce::String Knob::getTextFromValue(double value)
{
    // The text box shows the same formatting as knobValueText, including the kilo units and the
    // unit text.
    return knobValueText(value, record);
}

double Knob::getValueFromText(const juce::String& text)
{
    // Leading spaces are trimmed, and getDoubleValue reads the leading number and ignores trailing
    // text such as the unit.
    return text.trimStart().getDoubleValue();
}

RotarySlider::RotarySlider()
    : look(core::KnobParameterSet{})
{
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // The default knob turns through ±135 degrees, and it has no text box.
    const auto [start, end] = knobRotaryAngles(-135.0f, 135.0f);
    setRotaryParameters(start, end, true);
    setLookAndFeel(&look);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
}

RotarySlider::~RotarySlider()
{
    setLookAndFeel(nullptr);
}

LinearSlider::LinearSlider(const core::LinearSliderParameterSet& record_)
    : record(record_)
    , look(record_)
{
    setSliderStyle(juce::Slider::LinearHorizontal);
    setRange(0.0, 100.0);
    setNumDecimalPlacesToDisplay(static_cast<int>(record.decimalCount));
    setLookAndFeel(&look);
    // The text box exists only when the record asks for a value field.
    if (record.showValueField)
        makeTextBox(*this);
    else
        setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
}

LinearSlider::~LinearSlider()
{
    setLookAndFeel(nullptr);
}

void LinearSlider::setFontColor(juce::Colour colour)
{
    look.setFontColor(colour);
    lookAndFeelChanged();
}

void LinearSlider::mouseDown(const juce::MouseEvent& event)
{
    // A press counts only if it lies horizontally within the track, widened on each side by half
    // the thumb radius; for a track from 10 to 110 with thumbRadius 8, that is 6 to 114. The
    // vertical position is not checked.
    const auto reach = static_cast<float>(record.thumbRadius) / 2.0f;
    const auto track = look.trackArea(getLocalBounds()).toFloat();
    // The flag is stored so that drag and release events go to the slider only for a press it
    // accepted.
    dragging = event.position.x >= track.getX() - reach && event.position.x <= track.getRight() + reach;
    if (dragging)
        juce::Slider::mouseDown(event);
}

void LinearSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (dragging)
        juce::Slider::mouseDrag(event);
}

void LinearSlider::mouseUp(const juce::MouseEvent& event)
{
    if (dragging)
        juce::Slider::mouseUp(event);
    // The flag is reset on every release, so the next press is judged afresh.
    dragging = false;
}

ValueField::ValueField(const core::ValueFieldParameterSet& record_)
    : record(record_)
    , look(record_)
{
    // A vertical bar slider is used, so the value can be dragged with a text box below it.
    setSliderStyle(juce::Slider::LinearBarVertical);
    setRange(0.0, 100.0);
    setNumDecimalPlacesToDisplay(static_cast<int>(record.decimalCount));
    setLookAndFeel(&look);
    makeTextBox(*this);
}

ValueField::~ValueField()
{
    setLookAndFeel(nullptr);
}

void ValueField::setFontColor(juce::Colour colour)
{
    look.setFontColor(colour);
    lookAndFeelChanged();
}

void ValueField::setUnit(const std::string& unit)
{
    record.unit = unit;
    // updateText refreshes the displayed text at once with the new unit.
    updateText();
}

juce::String ValueField::getTextFromValue(double value)
{
    // Here the unit follows the fixed decimals directly, with no kilo scaling.
    return fixed(value, static_cast<int>(record.decimalCount)) + fromUtf8(record.unit);
}

double ValueField::getValueFromText(const juce::String& text)
{
    return text.trimStart().getDoubleValue();
}

void ValueField::paint(juce::Graphics& g)
{
    // Only the text (a child label) and, where the record asks for one, a background.
    if (record.color1.isTransparent() && record.color2.isTransparent())
        return;
    const auto bounds = getLocalBounds().toFloat();
    // gradientDirection 0 runs left to right; any other value runs top to bottom.
    const bool vertical = record.gradientDirection != 0;
    g.setGradientFill(juce::ColourGradient(record.color1, bounds.getX(), bounds.getY(), record.color2,
        vertical ? bounds.getX() : bounds.getRight(), vertical ? bounds.getBottom() : bounds.getY(), false));
    // The border thickness is truncated to whole pixels before the fill is inset by it.
    g.fillRoundedRectangle(bounds.reduced(static_cast<float>(static_cast<int>(record.borderThickness))), record.cornerSize);
}

// Meter ---------------------------------------------------------------------------------------------

Meter::Meter(const core::MeterParameterSet& record_)
    : record(record_)
{
    // LeftToRight picks the horizontal drawer; every other orientation uses the vertical one.
    if (record.orientation == core::MeterOrientation::LeftToRight)
        drawer = std::make_unique<HorizontalMeterDrawer>(record.color1, record.color2, record.cornerRadius,
            record.indicatorThickness);
    else
        drawer = std::make_unique<VerticalMeterDrawer>(record.color1, record.color2, record.cornerRadius,
            record.indicatorThickness);
}

void Meter::setRange(float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    // The stored bar and indicator are clamped again against the new range.
    setBarAndIndicator(bar, indicator);
}

void Meter::setBar(float value)
{
    // The bar is clamped at both ends, while the indicator below is capped only at maximum, so it
    // may sit under minimum and is then not drawn.
    bar = juce::jlimit(minimum, maximum, value);
    // Only the level area is repainted, which leaves the rest of the meter untouched.
    repaint(getLevelArea());
}

void Meter::setIndicator(float value)
{
    indicator = juce::jmin(maximum, value);
    repaint(getLevelArea());
}

void Meter::setBarAndIndicator(float barValue, float indicatorValue)
{
    bar = juce::jlimit(minimum, maximum, barValue);
    indicator = juce::jmin(maximum, indicatorValue);
    repaint(getLevelArea());
}

void Meter::showWarningColor(bool shouldWarn)
{
    // Repeating the same warning flag causes no repaint.
    if (warning == shouldWarn)
        return;
    warning = shouldWarn;
    repaint(getLevelArea());
}

juce::Rectangle<int> Meter::getDrawingArea() const
{
    // The inset is 5 px on each side, or half the size when that is smaller; a width of 8 gives an
    // inset of 4, so the area never becomes negative.
    return getLocalBounds().reduced(juce::jmin(5, getWidth() / 2), juce::jmin(5, getHeight() / 2));
}

juce::Rectangle<int> Meter::getLevelArea() const
{
    // The indicator is centred on its position, which may lie on either end of the bar.
    const int overhang = static_cast<int>(std::ceil(record.indicatorThickness / 2.0f));
    const bool horizontal = record.orientation == core::MeterOrientation::LeftToRight;
    return getDrawingArea()
        .expanded(horizontal ? overhang : 0, horizontal ? 0 : overhang)
        .getIntersection(getLocalBounds());
}

void Meter::paint(juce::Graphics& g)
{
    const auto area = getDrawingArea().toFloat();
    drawer->drawBase(g, area);
    // A disabled meter, or an empty or inverted range, shows only the base, which also keeps the
    // division by maximum - minimum away from zero.
    if (!isEnabled() || maximum <= minimum)
        return;
    // The bar is passed as a fraction of the range; minimum 0, maximum 100 and bar 25 give 0.25.
    drawer->drawBar(g, area, (bar - minimum) / (maximum - minimum));
    // An indicator at or below minimum is not drawn; while warning is on, it takes the red colour
    // instead of the record's.
    if (indicator > minimum)
        drawer->drawIndicator(g, area, (indicator - minimum) / (maximum - minimum),
            warning ? Colors::vividRed : record.indicatorColor);
}

// Passive widgets -----------------------------------------------------------------------------------

Line::Line(const core::LineParameterSet& record_)
    : record(record_)
{
    setInterceptsMouseClicks(false, false);
}

void Line::paint(juce::Graphics& g)
{
    // Direction 0 runs along the horizontal centre, any other along the vertical centre.
    const auto bounds = getLocalBounds().toFloat();
    const bool horizontal = record.direction == 0;
    const juce::Line<float> line = horizontal
        ? juce::Line<float>(bounds.getX(), bounds.getCentreY(), bounds.getRight(), bounds.getCentreY())
        : juce::Line<float>(bounds.getCentreX(), bounds.getY(), bounds.getCentreX(), bounds.getBottom());
    g.setColour(record.color);
    // The line is dashed only when both dash and gap lengths are positive; otherwise it is solid.
    if (record.dashLength > 0.0f && record.gapLength > 0.0f) {
        const float dashes[] = {record.dashLength, record.gapLength};
        g.drawDashedLine(line, dashes, 2, record.thickness);
    } else {
        g.drawLine(line, record.thickness);
    }
}

Panel::Panel(const core::PanelParameterSet& record_)
    : record(record_)
{
}

void Panel::paint(juce::Graphics& g)
{
    // Gradient types: 0 top to bottom, 1 left to right, 2 radial from the centre.
    const auto bounds = getLocalBounds().toFloat();
    juce::ColourGradient gradient;
    // Any gradient type other than 1 or 2 falls back to top to bottom. The radial gradient runs
    // from the centre out to the bottom-right corner.
    if (record.gradientType == 1)
        gradient = juce::ColourGradient(record.color1, bounds.getX(), bounds.getY(), record.color2, bounds.getRight(), bounds.getY(), false);
    else if (record.gradientType == 2)
        gradient = juce::ColourGradient(record.color1, bounds.getCentreX(), bounds.getCentreY(), record.color2,
            bounds.getRight(), bounds.getBottom(), true);
    else
        gradient = juce::ColourGradient(record.color1, bounds.getX(), bounds.getY(), record.color2, bounds.getX(), bounds.getBottom(), false);
    g.setGradientFill(gradient);
    g.fillRoundedRectangle(bounds, record.cornerSize);
}

SeparatorComponent::SeparatorComponent()
{
    setInterceptsMouseClicks(false, false);
}

void SeparatorComponent::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    // A 1-pixel white line along the top edge, whatever the height.
    g.fillRect(0, 0, getWidth(), 1);
}

DimmerComponent::DimmerComponent() = default;

void DimmerComponent::paint(juce::Graphics& g)
{
    // A translucent dark fill over the whole component, covering what lies behind it.
    g.fillAll(juce::Colour(0xc2222222));
}

BackgroundImage::BackgroundImage(juce::Image picture_, std::unique_ptr<juce::Drawable> drawing_)
    : picture(std::move(picture_))
    , drawing(std::move(drawing_))
{
    setInterceptsMouseClicks(false, false);
    // The component is cached as an image, so the picture or drawing is scaled again only when it
    // changes or resizes.
    setBufferedToImage(true);
}

void BackgroundImage::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // A valid picture takes precedence over the drawing; with neither, nothing is drawn.
    if (picture.isValid())
        g.drawImage(picture, bounds, juce::RectanglePlacement::stretchToFit);
    else if (drawing != nullptr)
        drawing->drawWithin(g, bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
}

VeltranRoomViewImage::VeltranRoomViewImage()
    : BackgroundImage(artwork::picture("room.png"), nullptr)
{
}

VeltranSchematicViewImage::VeltranSchematicViewImage()
    : BackgroundImage({}, artwork::drawing("speaker_schematic.svg"))
{
}

Logo::Logo(std::unique_ptr<juce::Drawable> drawing_, juce::String wordMark_)
    : drawing(std::move(drawing_))
    , wordMark(std::move(wordMark_))
{
    setInterceptsMouseClicks(false, false);
}

void Logo::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (drawing != nullptr) {
        // The drawing is centred and keeps its aspect ratio, unlike the stretched drawings
        // elsewhere in this code.
        drawing->drawWithin(g, bounds, juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    g.setColour(Colors::lightGray);
    // Without a drawing, the word mark is drawn at 60% of the height and fitted to one line.
    g.setFont(Fonts::get("Fira Sans Bold").withHeight(bounds.getHeight() * 0.6f));
    g.drawFittedText(wordMark, getLocalBounds(), juce::Justification::centred, 1);
}

FilterIcon::FilterIcon(Shape shape_)
    : shape(shape_)
{
    setInterceptsMouseClicks(false, false);
}

void FilterIcon::paint(juce::Graphics& g)
{
    // lowShelf and bell map to their icons; every other shape uses the high-shelf icon.
    const auto icon = shape == Shape::lowShelf ? artwork::Icon::lowShelf
        : shape == Shape::bell                 ? artwork::Icon::bell
                                               : artwork::Icon::highShelf;
    auto path = artwork::iconPath(icon);
    // Insetting by half a pixel keeps the 1-pixel stroke from being clipped at the edges.
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    // Scaling by the width and height and then translating maps a path laid out in the unit square
    // onto the bounds.
    path.applyTransform(juce::AffineTransform::scale(bounds.getWidth(), bounds.getHeight()).translated(bounds.getX(), bounds.getY()));
    g.setColour(isEnabled() ? Colors::lightGray : Colors::steelGray);
    g.strokePath(path, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

TrianglePad::TrianglePad(bool micro_)
    : micro(micro_)
{
}

juce::Path TrianglePad::triangle() const
{
    // The triangle's apex is at the top centre and its base along the bottom, inset 4 px in micro
    // mode and 10 px otherwise.
    const auto bounds = getLocalBounds().toFloat().reduced(micro ? 4.0f : 10.0f);
    juce::Path path;
    path.addTriangle(bounds.getCentreX(), bounds.getY(), bounds.getRight(), bounds.getBottom(), bounds.getX(), bounds.getBottom());
    return path;
}

void TrianglePad::paint(juce::Graphics& g)
{
    const auto path = triangle();
    g.setColour(Colors::backgroundDark);
    g.fillPath(path);
    g.setColour(Colors::steelGray);
    g.strokePath(path, juce::PathStrokeType(1.0f));
    const auto bounds = getLocalBounds().toFloat();
    // The dot position is kept as fractions of the component size, so it keeps its relative place
    // when the pad is resized.
    const juce::Point<float> centre{bounds.getX() + point.x * bounds.getWidth(), bounds.getY() + point.y * bounds.getHeight()};
    const float radius = micro ? 4.0f : 7.0f;
    g.setColour(isEnabled() ? Colors::fillbarLight : Colors::steelGray);
    g.fillEllipse(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
}

void TrianglePad::mouseDown(const juce::MouseEvent& event)
{
    // A press moves the dot in the same way as a drag.
    mouseDrag(event);
}

void TrianglePad::mouseDrag(const juce::MouseEvent& event)
{
    // Positions outside the triangle are ignored, so the dot stays at its last position inside;
    // the zero-size check also guards the divisions below.
    if (!triangle().contains(event.position) || getWidth() <= 0 || getHeight() <= 0)
        return;
    point = {event.position.x / static_cast<float>(getWidth()), event.position.y / static_cast<float>(getHeight())};
    repaint();
}

} // namespace quolt::vellUI
