#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quolt::mirova {

// juce::parseXML for text from outside (saved states, the preferences file). JUCE's parser never
// returns from an element whose content has a processing instruction ("<?…?>") followed by text,
// so such a text is refused (null) before it reaches the parser; no file VESKA writes holds one.
std::unique_ptr<juce::XmlElement> parseOutsideXml(const juce::String& text);

} // namespace quolt::mirova
