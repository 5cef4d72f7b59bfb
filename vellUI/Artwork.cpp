/*
 * Looks up embedded media files by name to build drawings and images, and builds each toolkit icon
 * as a path in the unit square. drawIcon scales that path into the largest centred square of an
 * area, then strokes or fills it according to isStroked. iconDrawing does the same into a 100-unit
 * DrawablePath. A missing media file yields null or an empty image rather than an error.
 */
#include "vellUI/Artwork.h"

#include "vellUI/Media.h"

#include <cmath>

namespace quolt::vellUI::artwork {

std::unique_ptr<juce::Drawable> drawing(const std::string& fileName)
{
    const auto blob = media::find(fileName);
    if (!blob)
        return nullptr;
    return juce::Drawable::createFromImageData(blob->data, static_cast<size_t>(blob->size));
}

juce::Image picture(const std::string& fileName)
{
    const auto blob = media::find(fileName);
    if (!blob)
        return {};
    return juce::ImageCache::getFromMemory(blob->data, blob->size);
}

namespace {

constexpr float pi = juce::MathConstants<float>::pi;

juce::Path cog()
{
    // Eight teeth around a ring with a hole; the path's winding leaves the hole open.
    juce::Path path;
    constexpr int teeth = 8;
    constexpr float outer = 0.48f, inner = 0.36f, hole = 0.16f;
    // Places thirty-two points, one every 11.25 degrees clockwise from the top. Steps 0 and 1 of
    // each four sit on the outer radius and steps 2 and 3 on the inner one, giving eight
    // flat-topped teeth. For i = 0 the point is (0.5, 0.02).
    for (int i = 0; i < teeth * 4; ++i) {
        const float angle = 2.0f * pi * static_cast<float>(i) / (teeth * 4);
        const float radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const juce::Point<float> point{0.5f + radius * std::sin(angle), 0.5f - radius * std::cos(angle)};
        if (i == 0)
            path.startNewSubPath(point);
        else
            path.lineTo(point);
    }
    path.closeSubPath();
    path.addEllipse(0.5f - hole, 0.5f - hole, 2 * hole, 2 * hole);
    // Even-odd filling makes the inner ellipse, which lies wholly inside the ring, a hole.
    path.setUsingNonZeroWinding(false);
    return path;
}

juce::Path cross()
{
    juce::Path path;
    path.startNewSubPath(0.2f, 0.2f);
    path.lineTo(0.8f, 0.8f);
    path.startNewSubPath(0.8f, 0.2f);
    path.lineTo(0.2f, 0.8f);
    return path;
}

juce::Path power()
{
    juce::Path path;
    // Angles run clockwise from the top, so the arc from 0.2π to 1.8π leaves an opening at the
    // top, where the vertical line below is drawn.
    path.addCentredArc(0.5f, 0.55f, 0.36f, 0.36f, 0.0f, 0.2f * pi, 1.8f * pi, true);
    path.startNewSubPath(0.5f, 0.08f);
    path.lineTo(0.5f, 0.5f);
    return path;
}

juce::Path tick()
{
    juce::Path path;
    path.startNewSubPath(0.1f, 0.55f);
    path.lineTo(0.4f, 0.85f);
    path.lineTo(0.9f, 0.2f);
    return path;
}

juce::Path musicNote()
{
    juce::Path path;
    path.addEllipse(0.1f, 0.65f, 0.35f, 0.28f);
    // The ellipse head, stem and triangular flag overlap, and with the default non-zero winding
    // they fill as one shape.
    path.addRectangle(0.38f, 0.1f, 0.08f, 0.7f);
    path.addTriangle(0.46f, 0.1f, 0.85f, 0.25f, 0.46f, 0.35f);
    return path;
}

juce::Path arrow(bool left)
{
    juce::Path path;
    if (left)
        path.addTriangle(0.75f, 0.1f, 0.75f, 0.9f, 0.2f, 0.5f);
    else
        path.addTriangle(0.25f, 0.1f, 0.25f, 0.9f, 0.8f, 0.5f);
    return path;
}

juce::Path link()
{
    juce::Path path;
    path.startNewSubPath(0.55f, 0.15f);
    path.lineTo(0.85f, 0.15f);
    path.lineTo(0.85f, 0.45f);
    path.startNewSubPath(0.85f, 0.15f);
    path.lineTo(0.45f, 0.55f);
    path.startNewSubPath(0.4f, 0.25f);
    path.lineTo(0.15f, 0.25f);
    path.lineTo(0.15f, 0.85f);
    path.lineTo(0.75f, 0.85f);
    path.lineTo(0.75f, 0.6f);
    return path;
}

juce::Path knob()
{
    // A ridged cap with a pointer notch at the top.
    juce::Path path;
    path.addEllipse(0.0f, 0.0f, 1.0f, 1.0f);
    juce::Path notch;
    notch.addRoundedRectangle(0.46f, 0.06f, 0.08f, 0.3f, 0.04f);
    path.addPath(notch);
    // Even-odd filling cuts the rounded notch out of the disc.
    path.setUsingNonZeroWinding(false);
    return path;
}

juce::Path filterCurve(int kind)
{
    juce::Path path;
    // y grows downward, so 0.2 is near the top. The low shelf is raised at the left, the high
    // shelf at the right, and the bell peaks at x 0.5. Any kind other than 0 or 1 draws the high
    // shelf.
    if (kind == 0) { // low shelf
        path.startNewSubPath(0.0f, 0.2f);
        path.lineTo(0.3f, 0.2f);
        path.cubicTo(0.5f, 0.2f, 0.5f, 0.8f, 0.7f, 0.8f);
        path.lineTo(1.0f, 0.8f);
    } else if (kind == 1) { // bell
        path.startNewSubPath(0.0f, 0.8f);
        path.lineTo(0.2f, 0.8f);
        path.cubicTo(0.4f, 0.8f, 0.4f, 0.1f, 0.5f, 0.1f);
        path.cubicTo(0.6f, 0.1f, 0.6f, 0.8f, 0.8f, 0.8f);
        path.lineTo(1.0f, 0.8f);
    } else { // high shelf
        path.startNewSubPath(0.0f, 0.8f);
        path.lineTo(0.3f, 0.8f);
        path.cubicTo(0.5f, 0.8f, 0.5f, 0.2f, 0.7f, 0.2f);
        path.lineTo(1.0f, 0.2f);
    }
    return path;
}

} // namespace

juce::Path iconPath(Icon icon)
{
    switch (icon) {
    case Icon::cog: return cog();
    case Icon::cross: return cross();
    // Both power states share one path.
    case Icon::powerOn:
    case Icon::powerOff: return power();
    case Icon::tick: return tick();
    case Icon::musicNote: return musicNote();
    case Icon::leftArrow: return arrow(true);
    case Icon::rightArrow: return arrow(false);
    case Icon::link: return link();
    case Icon::knob: return knob();
    case Icon::lowShelf: return filterCurve(0);
    case Icon::bell: return filterCurve(1);
    case Icon::highShelf: return filterCurve(2);
    case Icon::disclosure: {
        juce::Path path;
        // A downward-pointing triangle filling the whole square.
        path.addTriangle(0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
        return path;
    }
    }
    // Reached only for a value outside the listed enumerators, giving an empty path.
    return {};
}

bool isStroked(Icon icon)
{
    // The line drawings are stroked. cog, musicNote, the arrows, knob and disclosure fall to the
    // default case and are filled.
    switch (icon) {
    case Icon::cross:
    case Icon::powerOn:
    case Icon::powerOff:
    case Icon::tick:
    case Icon::link:
    case Icon::lowShelf:
    case Icon::bell:
    case Icon::highShelf: return true;
    default: return false;
    }
}

void drawIcon(juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour)
{
    // An empty area would give a zero scale, so nothing is drawn.
    if (area.isEmpty())
        return;
    auto path = iconPath(icon);
    // For a 40 by 20 area, the side is 20 and the square is placed 10 in from the left. The stroke
    // is then 2 wide, and it never goes below 1.
    const auto side = juce::jmin(area.getWidth(), area.getHeight());
    const auto placed = area.withSizeKeepingCentre(side, side);
    path.applyTransform(juce::AffineTransform::scale(side).translated(placed.getX(), placed.getY()));
    g.setColour(colour);
    if (isStroked(icon))
        g.strokePath(path, juce::PathStrokeType(juce::jmax(1.0f, side * 0.1f), juce::PathStrokeType::curved,
                               juce::PathStrokeType::rounded));
    else
        g.fillPath(path);
}

std::unique_ptr<juce::Drawable> iconDrawing(Icon icon, juce::Colour colour)
{
    // Drawn at 100 units so that stroke widths scale with the drawing.
    auto path = iconPath(icon);
    path.applyTransform(juce::AffineTransform::scale(100.0f));
    auto result = std::make_unique<juce::DrawablePath>();
    result->setPath(path);
    if (isStroked(icon)) {
        // Stroked icons get a transparent fill so that open line paths are not filled in.
        result->setFill(juce::Colours::transparentBlack);
        result->setStrokeFill(colour);
        // A 10-unit stroke at 100 units is the same 10 percent of the side that drawIcon uses.
        result->setStrokeType(juce::PathStrokeType(10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    } else {
        result->setFill(colour);
    }
    return result;
}

} // namespace quolt::vellUI::artwork
