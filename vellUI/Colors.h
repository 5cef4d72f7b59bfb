#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quolt::vellUI {

// The toolkit's palette (ARGB), used by the looks and by some widgets directly.
namespace Colors {
inline const juce::Colour backgroundDark{0xff101011};
inline const juce::Colour controlBase{0xff4b4b4b};
inline const juce::Colour fillbarDark{0xff057eb7};
inline const juce::Colour fillbarLight{0xff0bbdb5};
inline const juce::Colour lightGray{0xffd6d6d6};
inline const juce::Colour lightBlue{0xff00fffe};
inline const juce::Colour vividRed{0xfff51804};
inline const juce::Colour darkTurquoise{0xff00dad1};
inline const juce::Colour steelGray{0xff42464c};
inline const juce::Colour gainsboro{0xffd8d8d8};
} // namespace Colors

} // namespace quolt::vellUI
