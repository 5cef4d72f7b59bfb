#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace quolt::vellUI {

// The font registry: thirteen named fonts, each built once on first use from an embedded font
// file, at the default height of 14. Message thread only.
class Fonts {
public:
    static constexpr float defaultHeight = 14.0f;

    // The registered font of that name; std::out_of_range("Unknown font") for any other name.
    static juce::Font get(const std::string& name);

    // The registered name of a font with the same typeface; std::out_of_range("Unknown font")
    // for a font that is not from the registry.
    static std::string getFontName(const juce::Font& font);

    // The registered names, in registry order.
    static const std::vector<std::string>& names();
};

} // namespace quolt::vellUI
