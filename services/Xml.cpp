#include "services/Xml.h"

namespace quolt::mirova {

std::unique_ptr<juce::XmlElement> parseOutsideXml(const juce::String& text)
{
    // The document element starts at the first '<' that opens neither a declaration nor a comment.
    int start = text.indexOfChar('<');
    while (start >= 0 && (text[start + 1] == '?' || text[start + 1] == '!')) {
        start = text.indexOfChar(start + 1, '<');
    }
    if (start >= 0 && text.indexOf(start, "<?") >= 0) {
        return nullptr;
    }
    return juce::parseXML(text);
}

} // namespace quolt::mirova
