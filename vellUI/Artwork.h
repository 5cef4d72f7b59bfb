#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace quolt::vellUI::artwork {

// An embedded SVG drawing or picture by file name; null (or an invalid image) when the build
// carries no such file or it does not parse.
std::unique_ptr<juce::Drawable> drawing(const std::string& fileName);
juce::Image picture(const std::string& fileName);

// The toolkit's icons as paths in a unit square (0..1 on both axes), drawn in one colour.
enum class Icon { cog, cross, powerOn, powerOff, tick, musicNote, leftArrow, rightArrow, link, knob,
    lowShelf, bell, highShelf, disclosure };
juce::Path iconPath(Icon icon);
// Whether the icon's path is a line drawing to stroke (else a shape to fill).
bool isStroked(Icon icon);
std::unique_ptr<juce::Drawable> iconDrawing(Icon icon, juce::Colour colour);
void drawIcon(juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour);

} // namespace quolt::vellUI::artwork
