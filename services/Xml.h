#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quolt::mirova {

// juce::parseXML for text from outside (saved states, the preferences file). JUCE's parser never
// returns from an element whose content has a processing instruction ("<?…?>") followed by text,
// and its character steps can run past the end of text that is not UTF-8; such texts are refused
// (null) before they reach the parser. No file VESKA writes holds either.
std::unique_ptr<juce::XmlElement> parseOutsideXml(const juce::String& text);

} // namespace quolt::mirova
