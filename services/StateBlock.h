#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

namespace quolt::mirova {

// The saved-state block: "VC2!", the XML length (little-endian, = block size - 9), the XML text on a
// single line after the default declaration, and a zero byte.
namespace StateBlock {

constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as little-endian
constexpr const char* userDataTag = "UserData";
constexpr const char* oscPortAttribute = "oscPort";
constexpr const char* hpcModelAttribute = "hpcModel";

void write(const juce::XmlElement& xml, juce::MemoryBlock& destination);

// The XML of a block, or null for anything that is not one: too short, another magic, a
// non-positive length, text that is not UTF-8 or not XML (as parseOutsideXml reads it). A length
// beyond the data reads only the bytes present; the text ends early at a zero byte.
std::unique_ptr<juce::XmlElement> read(const void* data, int sizeInBytes);

// Sets "oscPort" on the root's first "UserData" child (tags compared without regard to case),
// appending the child when there is none.
void setOscPort(juce::XmlElement& root, unsigned long port);

// The port stored under the root's first "UserData" child, read the way C atoi reads (0 without
// digits or without the attribute); empty when there is no such child.
std::optional<unsigned long> readOscPort(const juce::XmlElement& root);

// Sets "hpcModel", the name of the selected headphone model, on the root's first "UserData" child,
// appending the child when there is none. The name lets a state find its model again in another
// catalogue, where the model's position may differ.
void setHpcModel(juce::XmlElement& root, const std::string& name);

// The model name stored under the root's first "UserData" child; empty when there is no such child
// or attribute (blocks saved before the name was stored).
std::optional<std::string> readHpcModel(const juce::XmlElement& root);

} // namespace StateBlock

} // namespace quolt::mirova
