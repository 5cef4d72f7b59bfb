#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <variant>
#include <vector>

namespace quolt::vellUI::core {

// How a design document writes text alignment ("Left", "Center", "Right").
enum class TextAlignment { Left, Center, Right };

// A meter's orientation ("BottomToTop" or "LeftToRight"; any other word reads as vertical).
enum class MeterOrientation { BottomToTop, LeftToRight };

// One key of a parameter-set record: its name in the document and the member it fills. The kind
// of the value (colour, real, integer, flag, text, font, alignment, orientation) follows from the
// member's type; unsigned members are the unsigned integers and enumerations.
template <class Record>
struct Field {
    using Member = std::variant<juce::Colour Record::*, float Record::*, int Record::*,
        unsigned Record::*, bool Record::*, std::string Record::*, juce::Font Record::*,
        TextAlignment Record::*, MeterOrientation Record::*>;
    const char* key;
    Member member;
};

// The registry font a record starts with ("Heebo Regular" at the registry's default height).
juce::Font defaultFont();

struct EmptyParameterSet {
    static const std::vector<Field<EmptyParameterSet>>& fields();
};

struct LabelParameterSet {
    std::string text = "Sample text";
    juce::Colour textColor{0xffffffff};
    juce::Colour hoverStateTextColor{0xffffffff};
    juce::Colour clickStateTextColor{0xffffffff};
    juce::Font font = defaultFont();
    float fontBodyHeight = 16.0f;
    TextAlignment textAlignment = TextAlignment::Left;
    static const std::vector<Field<LabelParameterSet>>& fields();
};

struct MultilineTextParameterSet {
    std::string text = "Sample text";
    juce::Colour textColor{0xffffffff};
    juce::Colour backgroundColor{0xff000000};
    juce::Font font = defaultFont();
    float fontBodyHeight = 16.0f;
    float spacing = 1.0f;
    TextAlignment textAlignment = TextAlignment::Left;
    static const std::vector<Field<MultilineTextParameterSet>>& fields();
};

struct TextButtonParameterSet {
    std::string buttonText = "Sample text";
    juce::Font font = defaultFont();
    float fontBodyHeight = 16.0f;
    juce::Colour textColor{0xffffffff};
    juce::Colour hoverStateTextColor{0xffffffff};
    juce::Colour clickStateTextColor{0xffffffff};
    juce::Colour disabledStateTextColor{0x00ffffff};
    juce::Colour backgroundColor{0xff293338};
    juce::Colour hoverStateBackgroundColor{0xff1e3639};
    juce::Colour clickStateBackgroundColor{0xff1e3639};
    juce::Colour disabledStateBackgroundColor{0x00293338};
    juce::Colour borderColor{0xffadbebe};
    juce::Colour hoverStateBorderColor{0xff18b6b0};
    juce::Colour clickStateBorderColor{0xff18b6b0};
    juce::Colour disabledStateBorderColor{0x00adbebe};
    float borderThickness = 2.0f;
    float cornerSize = 3.0f;
    static const std::vector<Field<TextButtonParameterSet>>& fields();
};

// The colours of one state of a ternary button.
struct TernaryColours {
    juce::Colour text, hoverText, clickText, border, hoverBorder, clickBorder;
};

struct TernaryButtonParameterSet {
    std::string buttonText = "Sample text";
    juce::Font font = defaultFont();
    float fontBodyHeight = 16.0f;
    float borderThickness = 2.0f;
    float cornerSize = 3.0f;
    juce::Colour backgroundColor{0xff293338};
    juce::Colour textColor0{0xffffffff};
    juce::Colour hoverStateTextColor0{0xffffffff};
    juce::Colour clickStateTextColor0{0xffffffff};
    juce::Colour borderColor0{0xffadbebe};
    juce::Colour hoverStateBorderColor0{0xff18b6b0};
    juce::Colour clickStateBorderColor0{0xff18b6b0};
    juce::Colour textColor1{0xffffffff};
    juce::Colour hoverStateTextColor1{0xffffffff};
    juce::Colour clickStateTextColor1{0xffffffff};
    juce::Colour borderColor1{0xffffd400};
    juce::Colour hoverStateBorderColor1{0xffffe04d};
    juce::Colour clickStateBorderColor1{0xffffe04d};
    juce::Colour textColor2{0xffffffff};
    juce::Colour hoverStateTextColor2{0xffffffff};
    juce::Colour clickStateTextColor2{0xffffffff};
    juce::Colour borderColor2{0xfff51804};
    juce::Colour hoverStateBorderColor2{0xffff5a47};
    juce::Colour clickStateBorderColor2{0xffff5a47};
    TernaryColours colours(int state) const;
    static const std::vector<Field<TernaryButtonParameterSet>>& fields();
};

struct TernaryLightParameterSet {
    juce::Colour state1Color{0xff4b4b4b};
    juce::Colour state2Color{0xffffd400};
    juce::Colour state3Color{0xfff51804};
    float borderThickness = 1.0f;
    float innerCornerSize = 1.0f;
    float outerCornerSize = 2.0f;
    static const std::vector<Field<TernaryLightParameterSet>>& fields();
};

struct TextToggleParameterSetBasic {
    std::string buttonOnText = "On";
    std::string buttonOffText = "Off";
    float fontBodyHeight = 14.0f;
    static const std::vector<Field<TextToggleParameterSetBasic>>& fields();
};

struct TextToggleParameterSet : TextToggleParameterSetBasic {
    juce::Font font = defaultFont();
    juce::Colour offStateFontColor{0xffd6d6d6};
    juce::Colour onStateFontColor{0xff101011};
    juce::Colour offNormalBackgroundColor{0xff293338};
    juce::Colour offHoverBackgroundColor{0xff1e3639};
    juce::Colour offDownBackgroundColor{0xff1e3639};
    juce::Colour onNormalBackgroundColor{0xff0bbdb5};
    juce::Colour onHoverBackgroundColor{0xff18b6b0};
    juce::Colour onDownBackgroundColor{0xff057eb7};
    juce::Colour offNormalBorderColor{0xffadbebe};
    juce::Colour offHoverBorderColor{0xff18b6b0};
    juce::Colour offDownBorderColor{0xff18b6b0};
    juce::Colour onNormalBorderColor{0xff0bbdb5};
    juce::Colour onHoverBorderColor{0xff18b6b0};
    juce::Colour onDownBorderColor{0xff057eb7};
    juce::Colour disabledBackgroundColor{0xff202326};
    juce::Colour disabledBorderColor{0xff42464c};
    static const std::vector<Field<TextToggleParameterSet>>& fields();
};

struct PowerToggleParameterSet {
    juce::Colour activeFillColor{0xff0bbdb5};
    juce::Colour activeHoverColor{0xff18b6b0};
    juce::Colour activeClickColor{0xff057eb7};
    juce::Colour inactiveFillColor{0xff42464c};
    juce::Colour inactiveHoverColor{0xff4b4b4b};
    juce::Colour inactiveClickColor{0xff293338};
    bool curveTopLeft = true;
    bool curveTopRight = true;
    bool curveBottomLeft = true;
    bool curveBottomRight = true;
    float cornerSize = 1.0f;
    static const std::vector<Field<PowerToggleParameterSet>>& fields();
};

struct CheckBoxParameterSet {
    juce::Colour backgroundColor{0xff0bbdb5};
    juce::Colour outlineColor{0xffadbebe};
    static const std::vector<Field<CheckBoxParameterSet>>& fields();
};

struct DropDownMenuParameterSet {
    float fontBodyHeight = 14.0f;
    float borderThickness = 1.0f;
    juce::Colour fontColor{0xffd6d6d6};
    juce::Colour hoverStateHeaderFontColor{0xffffffff};
    juce::Colour clickStateHeaderFontColor{0xffffffff};
    juce::Colour arrowColor{0xffd6d6d6};
    juce::Colour hoverStateArrowColor{0xff18b6b0};
    juce::Colour clickStateArrowColor{0xff18b6b0};
    juce::Colour borderColor{0xff42464c};
    juce::Colour hoverStateHeaderBorderColor{0xff18b6b0};
    juce::Colour clickStateHeaderBorderColor{0xff18b6b0};
    juce::Colour backgroundColor{0xff1b1d20};
    juce::Colour selectionBackgroundColor{0xff0bbdb5};
    static const std::vector<Field<DropDownMenuParameterSet>>& fields();
};

struct TextFieldParameterSet {
    std::string hintText;
    std::string text;
    juce::Font font = defaultFont();
    float fontBodyHeight = 14.0f;
    TextAlignment textAlignment = TextAlignment::Left;
    bool isReadOnly = false;
    bool isMultiLine = false;
    float lineSpacing = 1.0f;
    bool showOutline = true;
    juce::Colour textColor{0xffffffff};
    juce::Colour backgroundColor{0xff1b1d20};
    juce::Colour hoverStateBackgroundColor{0xff202326};
    juce::Colour clickStateBackgroundColor{0xff202326};
    juce::Colour highlightColor{0xff057eb7};
    juce::Colour outlineColor{0xff42464c};
    juce::Colour caretColor{0xffffffff};
    static const std::vector<Field<TextFieldParameterSet>>& fields();
};

struct SliderParameterSet {};

struct KnobParameterSet : SliderParameterSet {
    float fontBodyHeight = 14.0f;
    unsigned decimalCount = 1;
    float fillbarThickness = 10.0f;
    juce::Colour fillbarBackgroundColor{0xff4b4b4b};
    juce::Colour backgroundColor{0xff1b1d20};
    juce::Colour color1{0xff057eb7};
    juce::Colour color2{0xff0bbdb5};
    bool showKiloUnits = false;
    unsigned numberOfDigits = 3;
    unsigned segmentCount = 1;
    unsigned inwardSegmentCount = 1;
    float startAngle = -135.0f;
    float endAngle = 135.0f;
    float origin = 0.0f;
    juce::Colour borderColor{0xff42464c};
    float borderThickness = 0.0f;
    juce::Colour textColor{0xffffffff};
    juce::Colour inwardSegmentDividerColor{0xff101011};
    std::string unit;
    float needleThickness = 6.0f;
    float needleLength = 30.0f;
    float inwardSegmentDividerThickness = 0.0f;
    float inwardSegmentDividerLength = 0.0f;
    juce::Colour highlightColor{0xff057eb7};
    bool showDrawableKnob = false;
    juce::Colour caretColor{0xffffffff};
    static const std::vector<Field<KnobParameterSet>>& fields();
};

struct LinearSliderParameterSet : SliderParameterSet {
    float fontBodyHeight = 12.0f;
    unsigned decimalCount = 1;
    float fillbarThickness = 3.0f;
    juce::Colour color1{0xff057eb7};
    juce::Colour color2{0xff0bbdb5};
    juce::Colour thumbColor{0xffd6d6d6};
    juce::Colour backgroundColor{0xff4b4b4b};
    bool showValueField = false;
    int thumbRadius = 6;
    float origin = 0.0f;
    juce::Colour highlightColor{0xff057eb7};
    juce::Colour caretColor{0xffffffff};
    static const std::vector<Field<LinearSliderParameterSet>>& fields();
};

struct ValueFieldParameterSet {
    juce::Colour color1{0x00000000};
    juce::Colour color2{0x00000000};
    unsigned gradientDirection = 0;
    juce::Colour textColor{0xffffffff};
    float fontBodyHeight = 12.0f;
    unsigned decimalCount = 0;
    float borderThickness = 0.0f;
    float cornerSize = 0.0f;
    juce::Colour highlightColor{0xff057eb7};
    std::string unit;
    juce::Colour caretColor{0xffffffff};
    static const std::vector<Field<ValueFieldParameterSet>>& fields();
};

struct MeterParameterSet {
    juce::Colour indicatorColor{0xffd6d6d6};
    float indicatorThickness = 2.0f;
    juce::Colour color1{0xff057eb7};
    juce::Colour color2{0xff0bbdb5};
    MeterOrientation orientation = MeterOrientation::BottomToTop;
    float cornerRadius = 0.0f;
    static const std::vector<Field<MeterParameterSet>>& fields();
};

struct LineParameterSet {
    float thickness = 1.0f;
    float dashLength = 0.0f;
    float gapLength = 0.0f;
    juce::Colour color{0xff42464c};
    unsigned direction = 0;
    static const std::vector<Field<LineParameterSet>>& fields();
};

struct PanelParameterSet {
    juce::Colour color1{0xff1b1d20};
    juce::Colour color2{0xff1b1d20};
    unsigned gradientType = 0;
    float cornerSize = 0.0f;
    static const std::vector<Field<PanelParameterSet>>& fields();
};

struct QH40ParameterSet {
    float visibilityHoldTime = 1.0f;
    float fadeInTime = 0.5f;
    float fadeOutTime = 0.5f;
    int percentageRange = 60;
    static const std::vector<Field<QH40ParameterSet>>& fields();
};

} // namespace quolt::vellUI::core
