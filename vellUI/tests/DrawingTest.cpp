// Drawing rules checked by probing pixels of widgets rendered the way the gallery renders them.
#include "vellUI/ComponentFactory.h"
#include "vellUI/DesignView.h"
#include "vellUI/Media.h"
#include "vellUI/Looks.h"
#include "vellUI/Widgets.h"
#include "vellUI/core/ComponentType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace quolt::vellUI;
using namespace quolt::vellUI::core;

namespace {

constexpr float pi = juce::MathConstants<float>::pi;
const juce::Colour red{0xffff0000};
const juce::Colour clear{0x00000000};

// A point at a radius and a JUCE angle (0 at the top, clockwise) around a centre.
juce::Point<int> polar(float cx, float cy, float radius, float angle)
{
    return {juce::roundToInt(cx + radius * std::sin(angle)), juce::roundToInt(cy - radius * std::cos(angle))};
}

juce::Image render(juce::Component& widget, int width, int height)
{
    widget.setBounds(0, 0, width, height);
    return snapshot(widget);
}

// A 100 x 100 knob whose parts are all transparent unless a test gives them a colour.
KnobParameterSet plainKnob()
{
    KnobParameterSet record;
    record.fillbarThickness = 10.0f; // 10 px: the arc spans radii 40 to 50
    record.fillbarBackgroundColor = clear;
    record.backgroundColor = clear;
    record.color1 = clear;
    record.color2 = clear;
    record.borderThickness = 0.0f;
    record.needleLength = 0.0f;
    record.textColor = clear;
    return record;
}

// The number of separate runs of opaque pixels met on a circle.
int runsOnCircle(const juce::Image& image, float cx, float cy, float radius)
{
    constexpr int steps = 1440;
    int runs = 0, insideCount = 0;
    bool previous = false, first = false;
    for (int i = 0; i < steps; ++i) {
        const auto p = polar(cx, cy, radius, 2.0f * pi * static_cast<float>(i) / steps);
        const bool inside = image.getPixelAt(p.x, p.y).getAlpha() > 128;
        insideCount += inside ? 1 : 0;
        if (i == 0)
            first = inside;
        else if (inside && !previous)
            ++runs;
        previous = inside;
    }
    if (first && !previous)
        ++runs;
    return insideCount == steps ? 1 : runs;
}

} // namespace

TEST(KnobDrawing, DisabledKnobFillsAtLowAlphaAndHasNoNeedle)
{
    auto record = plainKnob();
    record.color1 = red;
    record.color2 = red;
    record.needleLength = 40.0f; // reaches from radius 50 in to 30
    record.needleThickness = 10.0f;
    record.startAngle = -135.0f;
    record.endAngle = 135.0f;
    Knob knob(record);
    knob.setRange(0.0, 1.0);
    knob.setValue(1.0, juce::dontSendNotification);

    // Fill probe mid-arc at the top; needle probe inside the arc on the needle's angle (135°).
    const auto fillProbe = polar(50, 50, 45, 0.0f);
    const auto needleProbe = polar(50, 50, 35, 0.75f * pi);

    auto image = render(knob, 100, 100);
    EXPECT_EQ(image.getPixelAt(fillProbe.x, fillProbe.y).getAlpha(), 0xff);
    EXPECT_EQ(image.getPixelAt(needleProbe.x, needleProbe.y).getARGB(), 0xffd6d6d6u);

    knob.setEnabled(false);
    image = render(knob, 100, 100);
    EXPECT_NEAR(image.getPixelAt(fillProbe.x, fillProbe.y).getAlpha(), 0x4c, 1);
    EXPECT_EQ(image.getPixelAt(needleProbe.x, needleProbe.y).getAlpha(), 0);
}

TEST(KnobDrawing, DividerCountForFullTurnAndPartTurn)
{
    struct Case {
        float start, end;
        int dividers;
    };
    for (const auto c : {Case{-180.0f, 180.0f, 4}, Case{-135.0f, 135.0f, 5}}) {
        SCOPED_TRACE(c.start);
        auto record = plainKnob();
        record.inwardSegmentCount = 4;
        record.inwardSegmentDividerColor = red;
        record.inwardSegmentDividerThickness = 10.0f;
        record.inwardSegmentDividerLength = 30.0f; // radius 40 inward to 28
        record.startAngle = c.start;
        record.endAngle = c.end;
        Knob knob(record);
        const auto image = render(knob, 100, 100);
        EXPECT_EQ(runsOnCircle(image, 50, 50, 34), c.dividers);
    }
}

TEST(KnobDrawing, SegmentsAreSeparatedByGapsOnlyBetweenThem)
{
    struct Case {
        unsigned segments;
        float start, end;
        int arcs;
    };
    // On a full turn the first and last segments meet without a gap.
    for (const auto c : {Case{1, -135.0f, 135.0f, 1}, Case{4, -135.0f, 135.0f, 4}, Case{1, -180.0f, 180.0f, 1},
             Case{4, -180.0f, 180.0f, 3}}) {
        auto record = plainKnob();
        record.fillbarBackgroundColor = red;
        record.segmentCount = c.segments;
        record.startAngle = c.start;
        record.endAngle = c.end;
        Knob knob(record);
        const auto image = render(knob, 200, 200); // 20 px arc at radii 80 to 100
        EXPECT_EQ(runsOnCircle(image, 100, 100, 90), c.arcs) << c.segments << " segments from " << c.start;
    }
}

TEST(LinearSliderDrawing, BipolarSliderFillsFromTheMiddleEitherWay)
{
    LinearSliderParameterSet record;
    record.origin = 50.0f;
    record.thumbRadius = 5;
    record.fillbarThickness = 6.0f;
    record.color1 = red;
    record.color2 = red;
    record.thumbColor = clear;
    record.backgroundColor = clear;
    LinearSlider slider(record);
    slider.setRange(0.0, 1.0);
    // Track from x 5 over 190 px; its middle at x 100.
    const int leftOfMiddle = 5 + juce::roundToInt(190 * 0.375);
    const int rightOfMiddle = 5 + juce::roundToInt(190 * 0.625);
    const int outside = 5 + juce::roundToInt(190 * 0.1);

    slider.setValue(0.25, juce::dontSendNotification);
    auto image = render(slider, 200, 30);
    EXPECT_EQ(image.getPixelAt(leftOfMiddle, 15).getAlpha(), 0xff);
    EXPECT_EQ(image.getPixelAt(rightOfMiddle, 15).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(outside, 15).getAlpha(), 0);

    slider.setValue(0.75, juce::dontSendNotification);
    image = render(slider, 200, 30);
    EXPECT_EQ(image.getPixelAt(leftOfMiddle, 15).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(rightOfMiddle, 15).getAlpha(), 0xff);
}

TEST(MeterDrawing, BarAlphaFollowsTheLevelAndNoIndicatorAtTheMinimum)
{
    MeterParameterSet record;
    record.color1 = red;
    record.color2 = red;
    record.indicatorColor = juce::Colour(0xff00ff00);
    record.indicatorThickness = 2.0f;
    Meter meter(record);
    // Drawing area: x 5..25, y 5..205; the base line runs at x 15, so probe at x 8.
    meter.setBarAndIndicator(0.5f, 0.0f);
    auto image = render(meter, 30, 210);
    EXPECT_EQ(image.getPixelAt(8, 180).getAlpha(), 128);
    EXPECT_EQ(image.getPixelAt(8, 60).getAlpha(), 0); // above the bar
    for (int y = 195; y < 210; ++y)
        EXPECT_NE(image.getPixelAt(8, y).getGreen(), 0xff) << y;

    meter.setBarAndIndicator(2.0f, 0.75f); // the bar is clamped to the range: full and opaque
    image = render(meter, 30, 210);
    EXPECT_EQ(image.getPixelAt(8, 10).getARGB(), 0xffff0000u);
    EXPECT_EQ(image.getPixelAt(8, 55).getARGB(), 0xff00ff00u); // indicator at 205 - 0.75 * 200

    meter.setEnabled(false); // only the base remains
    image = render(meter, 30, 210);
    EXPECT_EQ(image.getPixelAt(8, 180).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(15, 100).getAlpha(), 0);
}

// Takes the place of a component's image cache to see which areas its repaints ask to redraw.
struct RepaintRecorder final : juce::CachedComponentImage {
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        wholeComponent = true;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return false;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;
    bool wholeComponent = false;
};

TEST(MeterRepaint, ALevelOrColourChangeRedrawsItsChangedPixelsAndNotTheMargin)
{
    struct State {
        float bar, indicator;
        bool warning;
    };
    const struct {
        const char* change;
        State from, to;
    } cases[]{
        {"bar and indicator move", {0.2f, 0.3f, false}, {0.7f, 0.8f, false}},
        {"indicator reaches the top end", {0.5f, 0.5f, false}, {0.5f, 1.0f, false}},
        {"indicator appears at the bottom end", {0.0f, 0.0f, false}, {0.0f, 0.001f, false}},
        {"warning colour", {0.9f, 1.0f, false}, {0.9f, 1.0f, true}},
    };
    for (const auto orientation : {MeterOrientation::LeftToRight, MeterOrientation::BottomToTop}) {
        MeterParameterSet record;
        record.orientation = orientation;
        record.color1 = red;
        record.color2 = juce::Colour(0xff0000ff);
        record.indicatorColor = juce::Colour(0xff00ff00);
        record.indicatorThickness = 3.0f;
        record.cornerRadius = 0.5f;
        const bool horizontal = orientation == MeterOrientation::LeftToRight;
        Meter meter(record);
        meter.setBounds(horizontal ? juce::Rectangle<int>(0, 0, 137, 16) : juce::Rectangle<int>(0, 0, 16, 137));
        meter.setVisible(true);
        // Across the bar, the 5-pixel margin is never drawn and never needs repainting.
        const auto drawn = horizontal ? meter.getLocalBounds().reduced(0, 5) : meter.getLocalBounds().reduced(5, 0);
        for (const auto& c : cases) {
            for (const float scale : {1.0f, 2.0f}) {
                SCOPED_TRACE(std::string(c.change) + (horizontal ? ", horizontal" : ", vertical") + ", scale "
                             + std::to_string(scale));
                meter.setBarAndIndicator(c.from.bar, c.from.indicator);
                meter.showWarningColor(c.from.warning);
                const auto before = snapshot(meter, scale);

                auto* recorder = new RepaintRecorder;
                meter.setCachedComponentImage(recorder); // which repaints the whole meter once
                recorder->areas.clear();
                recorder->wholeComponent = false;
                meter.setBarAndIndicator(c.to.bar, c.to.indicator);
                meter.showWarningColor(c.to.warning);
                const auto repainted = recorder->areas;
                EXPECT_FALSE(recorder->wholeComponent);
                meter.setCachedComponentImage(nullptr);
                EXPECT_TRUE(drawn.contains(repainted.getBounds())) << repainted.getBounds().toString();

                const auto after = snapshot(meter, scale);
                int changed = 0, outside = 0;
                juce::Point<int> firstOutside;
                const auto area = repainted.getBounds().toFloat();
                for (int y = 0; y < after.getHeight(); ++y) {
                    for (int x = 0; x < after.getWidth(); ++x) {
                        if (before.getPixelAt(x, y) == after.getPixelAt(x, y))
                            continue;
                        ++changed;
                        const juce::Rectangle<float> pixel(static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f);
                        if (!area.contains(pixel / scale) && outside++ == 0)
                            firstOutside = {x, y};
                    }
                }
                EXPECT_GT(changed, 0);
                EXPECT_EQ(outside, 0) << "first changed pixel outside the repainted area: " << firstOutside.toString();
            }
        }
    }
}

TEST(BackgroundDrawing, TheCachedPictureLooksAsDrawnDirectlyAtEveryScale)
{
    // Rounding the cache to whole pixels may shift the last row or column by a trace.
    constexpr int tolerance = 2;
    for (const float scale : {0.9f, 1.0f, 1.33f, 2.0f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        juce::Component parent; // the cache is used when a parent paints the widget
        parent.setBounds(0, 0, 888, 528);
        VeltranSchematicViewImage picture;
        picture.setBounds(parent.getLocalBounds());
        parent.addAndMakeVisible(picture);
        const auto cached = snapshot(parent, scale);
        picture.setBufferedToImage(false);
        const auto direct = snapshot(parent, scale);
        int worst = 0;
        for (int y = 0; y < direct.getHeight(); ++y) {
            for (int x = 0; x < direct.getWidth(); ++x) {
                const auto a = cached.getPixelAt(x, y), b = direct.getPixelAt(x, y);
                worst = std::max({worst, std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                  std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
            }
        }
        EXPECT_LE(worst, tolerance);
    }
}

TEST(TooltipDrawing, OpensAwayFromTheNearEdges)
{
    TooltipLookAndFeel look;
    const juce::Rectangle<int> screen(0, 0, 1920, 1080);
    const auto nearRight = look.getTooltipBounds("Master gain", {1800, 100}, screen);
    EXPECT_LE(nearRight.getRight(), 1800);
    EXPECT_EQ(nearRight.getRight(), 1800 - 12);
    EXPECT_EQ(nearRight.getY(), 106);

    const auto nearLeftBottom = look.getTooltipBounds("Master gain", {100, 1000}, screen);
    EXPECT_EQ(nearLeftBottom.getX(), 124);
    EXPECT_EQ(nearLeftBottom.getBottom(), 1000 - 6);

    const auto atCorner = look.getTooltipBounds("Master gain", {1919, 1079}, screen);
    EXPECT_TRUE(screen.contains(atCorner));
}

TEST(TextButtonDrawing, EqualBorderAndBackgroundColoursLookBorderless)
{
    for (const bool sameColours : {true, false}) {
        TextButtonParameterSet record;
        record.buttonText = "";
        record.borderThickness = 2.0f;
        record.cornerSize = 0.0f;
        record.backgroundColor = juce::Colour(0xff293338);
        record.borderColor = sameColours ? record.backgroundColor : juce::Colour(0xffadbebe);
        TextButton button(record);
        const auto image = render(button, 100, 30);
        const auto border = image.getPixelAt(1, 15);
        const auto inside = image.getPixelAt(50, 15);
        EXPECT_EQ(inside.getARGB(), 0xff293338u);
        EXPECT_EQ(border == inside, sameColours);
    }
}

TEST(DesignDrawing, EveryDesignDrawsAtBothScales)
{
    for (const char* name : {"main", "settings", "warning", "info"}) {
        const auto reader = ComponentFactory::createComponentReader(std::string(quolt::vellUI::media::design(name)));
        DesignView view(*reader);
        for (const float scale : {1.0f, 2.0f}) {
            const auto image = snapshot(view, scale);
            EXPECT_EQ(image.getWidth(), juce::roundToInt(888 * scale)) << name;
            EXPECT_EQ(image.getHeight(), juce::roundToInt(528 * scale)) << name;
            // Something is drawn: not every pixel has the canvas colour.
            const auto corner = image.getPixelAt(0, 0);
            bool varied = false;
            for (int y = 0; y < image.getHeight() && !varied; y += 7)
                for (int x = 0; x < image.getWidth() && !varied; x += 7)
                    varied = image.getPixelAt(x, y) != corner;
            EXPECT_TRUE(varied) << name;
        }
    }
}
