#include "services/Xml.h"

#include <string_view>

namespace quolt::mirova {

std::unique_ptr<juce::XmlElement> parseOutsideXml(const juce::String& text)
{
    // Scanned as bytes: JUCE's character steps can run past the end of text that is not UTF-8.
    const std::string_view bytes(text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (!juce::CharPointer_UTF8::isValidString(bytes.data(), static_cast<int>(bytes.size()))) {
        return nullptr;
    }
    // The document element starts at the first '<' that opens neither a declaration nor a comment.
    auto start = bytes.find('<');
    while (start != std::string_view::npos && start + 1 < bytes.size() && (bytes[start + 1] == '?' || bytes[start + 1] == '!')) {
        start = bytes.find('<', start + 1);
    }
    if (start != std::string_view::npos && bytes.find("<?", start) != std::string_view::npos) {
        return nullptr;
    }
    return juce::parseXML(text);
}

} // namespace quolt::mirova
