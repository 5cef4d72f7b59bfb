#include "vellUI/core/ParameterSets.h"

#include "vellUI/Fonts.h"

namespace quolt::vellUI::core {

juce::Font defaultFont()
{
    return Fonts::get("Heebo Regular");
}

TernaryColours TernaryButtonParameterSet::colours(int state) const
{
    if (state == 0)
        return {textColor0, hoverStateTextColor0, clickStateTextColor0, borderColor0, hoverStateBorderColor0, clickStateBorderColor0};
    if (state == 1)
        return {textColor1, hoverStateTextColor1, clickStateTextColor1, borderColor1, hoverStateBorderColor1, clickStateBorderColor1};

    return {textColor2, hoverStateTextColor2, clickStateTextColor2, borderColor2, hoverStateBorderColor2, clickStateBorderColor2};
}

const std::vector<Field<EmptyParameterSet>>& EmptyParameterSet::fields()
{
    using R = EmptyParameterSet;
    static const std::vector<Field<R>> list;
    return list;
}

const std::vector<Field<LabelParameterSet>>& LabelParameterSet::fields()
{
    using R = LabelParameterSet;
    static const std::vector<Field<R>> list{
        {"text", &R::text},
        {"textColor", &R::textColor},
        {"hoverStateTextColor", &R::hoverStateTextColor},
        {"clickStateTextColor", &R::clickStateTextColor},
        {"font", &R::font},
        {"fontBodyHeight", &R::fontBodyHeight},
        {"textAlignment", &R::textAlignment},
    };
    return list;
}

const std::vector<Field<MultilineTextParameterSet>>& MultilineTextParameterSet::fields()
{
    using R = MultilineTextParameterSet;
    static const std::vector<Field<R>> list{
        {"text", &R::text},
        {"textColor", &R::textColor},
        {"backgroundColor", &R::backgroundColor},
        {"font", &R::font},
        {"fontBodyHeight", &R::fontBodyHeight},
        {"spacing", &R::spacing},
        {"textAlignment", &R::textAlignment},
    };
    return list;
}

const std::vector<Field<TextButtonParameterSet>>& TextButtonParameterSet::fields()
{
    using R = TextButtonParameterSet;
    static const std::vector<Field<R>> list{
        {"buttonText", &R::buttonText},
        {"font", &R::font},
        {"fontBodyHeight", &R::fontBodyHeight},
        {"textColor", &R::textColor},
        {"hoverStateTextColor", &R::hoverStateTextColor},
        {"clickStateTextColor", &R::clickStateTextColor},
        {"disabledStateTextColor", &R::disabledStateTextColor},
        {"backgroundColor", &R::backgroundColor},
        {"hoverStateBackgroundColor", &R::hoverStateBackgroundColor},
        {"clickStateBackgroundColor", &R::clickStateBackgroundColor},
        {"disabledStateBackgroundColor", &R::disabledStateBackgroundColor},
        {"borderColor", &R::borderColor},
        {"hoverStateBorderColor", &R::hoverStateBorderColor},
        {"clickStateBorderColor", &R::clickStateBorderColor},
        {"disabledStateBorderColor", &R::disabledStateBorderColor},
        {"borderThickness", &R::borderThickness},
        {"cornerSize", &R::cornerSize},
    };
    return list;
}

const std::vector<Field<TernaryButtonParameterSet>>& TernaryButtonParameterSet::fields()
{
    using R = TernaryButtonParameterSet;
    static const std::vector<Field<R>> list{
        {"buttonText", &R::buttonText},
        {"font", &R::font},
        {"fontBodyHeight", &R::fontBodyHeight},
        {"borderThickness", &R::borderThickness},
        {"cornerSize", &R::cornerSize},
        {"backgroundColor", &R::backgroundColor},
        {"textColor0", &R::textColor0},
        {"hoverStateTextColor0", &R::hoverStateTextColor0},
        {"clickStateTextColor0", &R::clickStateTextColor0},
        {"borderColor0", &R::borderColor0},
        {"hoverStateBorderColor0", &R::hoverStateBorderColor0},
        {"clickStateBorderColor0", &R::clickStateBorderColor0},
        {"textColor1", &R::textColor1},
        {"hoverStateTextColor1", &R::hoverStateTextColor1},
        {"clickStateTextColor1", &R::clickStateTextColor1},
        {"borderColor1", &R::borderColor1},
        {"hoverStateBorderColor1", &R::hoverStateBorderColor1},
        {"clickStateBorderColor1", &R::clickStateBorderColor1},
        {"textColor2", &R::textColor2},
        {"hoverStateTextColor2", &R::hoverStateTextColor2},
        {"clickStateTextColor2", &R::clickStateTextColor2},
        {"borderColor2", &R::borderColor2},
        {"hoverStateBorderColor2", &R::hoverStateBorderColor2},
        {"clickStateBorderColor2", &R::clickStateBorderColor2},
    };
    return list;
}

const std::vector<Field<TernaryLightParameterSet>>& TernaryLightParameterSet::fields()
{
    using R = TernaryLightParameterSet;
    static const std::vector<Field<R>> list{
        {"state1Color", &R::state1Color},
        {"state2Color", &R::state2Color},
        {"state3Color", &R::state3Color},
        {"borderThickness", &R::borderThickness},
        {"innerCornerSize", &R::innerCornerSize},
        {"outerCornerSize", &R::outerCornerSize},
    };
    return list;
}

const std::vector<Field<TextToggleParameterSetBasic>>& TextToggleParameterSetBasic::fields()
{
    using R = TextToggleParameterSetBasic;
    static const std::vector<Field<R>> list{
        {"buttonOnText", &R::buttonOnText},
        {"buttonOffText", &R::buttonOffText},
        {"fontBodyHeight", &R::fontBodyHeight},
    };
    return list;
}

const std::vector<Field<TextToggleParameterSet>>& TextToggleParameterSet::fields()
{
    using R = TextToggleParameterSet;
    static const std::vector<Field<R>> list{
        {"buttonOnText", &R::buttonOnText},
        {"buttonOffText", &R::buttonOffText},
        {"fontBodyHeight", &R::fontBodyHeight},
        {"font", &R::font},
        {"offStateFontColor", &R::offStateFontColor},
        {"onStateFontColor", &R::onStateFontColor},
        {"offNormalBackgroundColor", &R::offNormalBackgroundColor},
        {"offHoverBackgroundColor", &R::offHoverBackgroundColor},
        {"offDownBackgroundColor", &R::offDownBackgroundColor},
        {"onNormalBackgroundColor", &R::onNormalBackgroundColor},
        {"onHoverBackgroundColor", &R::onHoverBackgroundColor},
        {"onDownBackgroundColor", &R::onDownBackgroundColor},
        {"offNormalBorderColor", &R::offNormalBorderColor},
        {"offHoverBorderColor", &R::offHoverBorderColor},
        {"offDownBorderColor", &R::offDownBorderColor},
        {"onNormalBorderColor", &R::onNormalBorderColor},
        {"onHoverBorderColor", &R::onHoverBorderColor},
        {"onDownBorderColor", &R::onDownBorderColor},
        {"disabledBackgroundColor", &R::disabledBackgroundColor},
        {"disabledBorderColor", &R::disabledBorderColor},
    };
    return list;
}

const std::vector<Field<PowerToggleParameterSet>>& PowerToggleParameterSet::fields()
{
    using R = PowerToggleParameterSet;
    static const std::vector<Field<R>> list{
        {"activeFillColor", &R::activeFillColor},
        {"activeHoverColor", &R::activeHoverColor},
        {"activeClickColor", &R::activeClickColor},
        {"inactiveFillColor", &R::inactiveFillColor},
        {"inactiveHoverColor", &R::inactiveHoverColor},
        {"inactiveClickColor", &R::inactiveClickColor},
        {"curveTopLeft", &R::curveTopLeft},
        {"curveTopRight", &R::curveTopRight},
        {"curveBottomLeft", &R::curveBottomLeft},
        {"curveBottomRight", &R::curveBottomRight},
        {"cornerSize", &R::cornerSize},
    };
    return list;
}

const std::vector<Field<CheckBoxParameterSet>>& CheckBoxParameterSet::fields()
{
    using R = CheckBoxParameterSet;
    static const std::vector<Field<R>> list{
        {"backgroundColor", &R::backgroundColor},
        {"outlineColor", &R::outlineColor},
    };
    return list;
}

const std::vector<Field<DropDownMenuParameterSet>>& DropDownMenuParameterSet::fields()
{
    using R = DropDownMenuParameterSet;
    static const std::vector<Field<R>> list{
        {"fontBodyHeight", &R::fontBodyHeight},
        {"borderThickness", &R::borderThickness},
        {"fontColor", &R::fontColor},
        {"hoverStateHeaderFontColor", &R::hoverStateHeaderFontColor},
        {"clickStateHeaderFontColor", &R::clickStateHeaderFontColor},
        {"arrowColor", &R::arrowColor},
        {"hoverStateArrowColor", &R::hoverStateArrowColor},
        {"clickStateArrowColor", &R::clickStateArrowColor},
        {"borderColor", &R::borderColor},
        {"hoverStateHeaderBorderColor", &R::hoverStateHeaderBorderColor},
        {"clickStateHeaderBorderColor", &R::clickStateHeaderBorderColor},
        {"backgroundColor", &R::backgroundColor},
        {"selectionBackgroundColor", &R::selectionBackgroundColor},
    };
    return list;
}

const std::vector<Field<TextFieldParameterSet>>& TextFieldParameterSet::fields()
{
    using R = TextFieldParameterSet;
    static const std::vector<Field<R>> list{
        {"hintText", &R::hintText},
        {"text", &R::text},
        {"font", &R::font},
        {"fontBodyHeight", &R::fontBodyHeight},
        {"textAlignment", &R::textAlignment},
        {"isReadOnly", &R::isReadOnly},
        {"isMultiLine", &R::isMultiLine},
        {"lineSpacing", &R::lineSpacing},
        {"showOutline", &R::showOutline},
        {"textColor", &R::textColor},
        {"backgroundColor", &R::backgroundColor},
        {"hoverStateBackgroundColor", &R::hoverStateBackgroundColor},
        {"clickStateBackgroundColor", &R::clickStateBackgroundColor},
        {"highlightColor", &R::highlightColor},
        {"outlineColor", &R::outlineColor},
        {"caretColor", &R::caretColor},
    };
    return list;
}

const std::vector<Field<KnobParameterSet>>& KnobParameterSet::fields()
{
    using R = KnobParameterSet;
    static const std::vector<Field<R>> list{
        {"fontBodyHeight", &R::fontBodyHeight},
        {"decimalCount", &R::decimalCount},
        {"fillbarThickness", &R::fillbarThickness},
        {"fillbarBackgroundColor", &R::fillbarBackgroundColor},
        {"backgroundColor", &R::backgroundColor},
        {"color1", &R::color1},
        {"color2", &R::color2},
        {"showKiloUnits", &R::showKiloUnits},
        {"numberOfDigits", &R::numberOfDigits},
        {"segmentCount", &R::segmentCount},
        {"inwardSegmentCount", &R::inwardSegmentCount},
        {"startAngle", &R::startAngle},
        {"endAngle", &R::endAngle},
        {"origin", &R::origin},
        {"borderColor", &R::borderColor},
        {"borderThickness", &R::borderThickness},
        {"textColor", &R::textColor},
        {"inwardSegmentDividerColor", &R::inwardSegmentDividerColor},
        {"unit", &R::unit},
        {"needleThickness", &R::needleThickness},
        {"needleLength", &R::needleLength},
        {"inwardSegmentDividerThickness", &R::inwardSegmentDividerThickness},
        {"inwardSegmentDividerLength", &R::inwardSegmentDividerLength},
        {"highlightColor", &R::highlightColor},
        {"showDrawableKnob", &R::showDrawableKnob},
        {"caretColor", &R::caretColor},
    };
    return list;
}

const std::vector<Field<LinearSliderParameterSet>>& LinearSliderParameterSet::fields()
{
    using R = LinearSliderParameterSet;
    static const std::vector<Field<R>> list{
        {"fontBodyHeight", &R::fontBodyHeight},
        {"decimalCount", &R::decimalCount},
        {"fillbarThickness", &R::fillbarThickness},
        {"color1", &R::color1},
        {"color2", &R::color2},
        {"thumbColor", &R::thumbColor},
        {"backgroundColor", &R::backgroundColor},
        {"showValueField", &R::showValueField},
        {"thumbRadius", &R::thumbRadius},
        {"origin", &R::origin},
        {"highlightColor", &R::highlightColor},
        {"caretColor", &R::caretColor},
    };
    return list;
}

const std::vector<Field<ValueFieldParameterSet>>& ValueFieldParameterSet::fields()
{
    using R = ValueFieldParameterSet;
    static const std::vector<Field<R>> list{
        {"color1", &R::color1},
        {"color2", &R::color2},
        {"gradientDirection", &R::gradientDirection},
        {"textColor", &R::textColor},
        {"fontBodyHeight", &R::fontBodyHeight},
        {"decimalCount", &R::decimalCount},
        {"borderThickness", &R::borderThickness},
        {"cornerSize", &R::cornerSize},
        {"highlightColor", &R::highlightColor},
        {"unit", &R::unit},
        {"caretColor", &R::caretColor},
    };
    return list;
}

const std::vector<Field<MeterParameterSet>>& MeterParameterSet::fields()
{
    using R = MeterParameterSet;
    static const std::vector<Field<R>> list{
        {"indicatorColor", &R::indicatorColor},
        {"indicatorThickness", &R::indicatorThickness},
        {"color1", &R::color1},
        {"color2", &R::color2},
        {"orientation", &R::orientation},
        {"cornerRadius", &R::cornerRadius},
    };
    return list;
}

const std::vector<Field<LineParameterSet>>& LineParameterSet::fields()
{
    using R = LineParameterSet;
    static const std::vector<Field<R>> list{
        {"thickness", &R::thickness},
        {"dashLength", &R::dashLength},
        {"gapLength", &R::gapLength},
        {"color", &R::color},
        {"direction", &R::direction},
    };
    return list;
}

const std::vector<Field<PanelParameterSet>>& PanelParameterSet::fields()
{
    using R = PanelParameterSet;
    static const std::vector<Field<R>> list{
        {"color1", &R::color1},
        {"color2", &R::color2},
        {"gradientType", &R::gradientType},
        {"cornerSize", &R::cornerSize},
    };
    return list;
}

const std::vector<Field<QH40ParameterSet>>& QH40ParameterSet::fields()
{
    using R = QH40ParameterSet;
    static const std::vector<Field<R>> list{
        {"visibilityHoldTime", &R::visibilityHoldTime},
        {"fadeInTime", &R::fadeInTime},
        {"fadeOutTime", &R::fadeOutTime},
        {"percentageRange", &R::percentageRange},
    };
    return list;
}

} // namespace quolt::vellUI::core
