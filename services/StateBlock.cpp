#include "services/StateBlock.h"

#include "services/Xml.h"

#include <cctype>
#include <climits>

namespace quolt::mirova::StateBlock {

namespace {

juce::XmlElement* findUserData(const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator()) {
        if (child->getTagName().equalsIgnoreCase(userDataTag)) {
            return child;
        }
    }
    return nullptr;
}

// atoi without its undefined overflow: leading white space, an optional sign, digits; saturates.
long long parseLikeAtoi(const juce::String& text)
{
    const char* p = text.toRawUTF8();
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = std::min<long long>(value * 10 + (*p - '0'), INT_MAX);
        ++p;
    }
    return negative ? -value : value;
}

juce::XmlElement& userDataOf(juce::XmlElement& root)
{
    juce::XmlElement* userData = findUserData(root);
    return userData != nullptr ? *userData : *root.createNewChildElement(userDataTag);
}

} // namespace

void write(const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out(destination, false);
    out.writeInt(static_cast<int>(magic));
    out.writeInt(0);
    xml.writeTo(out, juce::XmlElement::TextFormat().singleLine());
    out.writeByte(0);
    out.flush();
    const auto length = static_cast<juce::uint32>(destination.getSize() - 9);
    const juce::uint32 littleEndian = juce::ByteOrder::swapIfBigEndian(length);
    destination.copyFrom(&littleEndian, 4, 4);
}

std::unique_ptr<juce::XmlElement> read(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8) {
        return nullptr;
    }
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != magic) {
        return nullptr;
    }
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0) {
        return nullptr;
    }
    const int available = std::min(length, sizeInBytes - 8);
    int textLength = 0;
    while (textLength < available && bytes[8 + textLength] != 0) {
        ++textLength;
    }
    if (textLength == 0 || !juce::CharPointer_UTF8::isValidString(bytes + 8, textLength)) {
        return nullptr;
    }
    return parseOutsideXml(juce::String::fromUTF8(bytes + 8, textLength));
}

void setOscPort(juce::XmlElement& root, unsigned long port)
{
    userDataOf(root).setAttribute(oscPortAttribute, juce::String(static_cast<juce::int64>(port)));
}

void setHpcModel(juce::XmlElement& root, const std::string& name)
{
    userDataOf(root).setAttribute(hpcModelAttribute, juce::String::fromUTF8(name.data(), static_cast<int>(name.size())));
}

std::optional<std::string> readHpcModel(const juce::XmlElement& root)
{
    const juce::XmlElement* userData = findUserData(root);
    if (userData == nullptr || !userData->hasAttribute(hpcModelAttribute)) {
        return std::nullopt;
    }
    return userData->getStringAttribute(hpcModelAttribute).toStdString();
}

std::optional<unsigned long> readOscPort(const juce::XmlElement& root)
{
    const juce::XmlElement* userData = findUserData(root);
    if (userData == nullptr) {
        return std::nullopt;
    }
    return static_cast<unsigned long>(parseLikeAtoi(userData->getStringAttribute(oscPortAttribute)));
}

} // namespace quolt::mirova::StateBlock
