#pragma once

#include "vellUI/core/ComponentPropertySet.h"

#include <any>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quolt::vellUI::core {

using KeyMap = std::map<std::string, std::string>;
using KeyValueList = std::vector<std::pair<std::string, std::string>>;

// One entry of the widget catalogue: the type name, the default size a layout tool gives a new
// widget, and the conversions of its parameter-set record.
struct ComponentType {
    std::string name;
    int defaultWidth = 0;
    int defaultHeight = 0;

    // The record with its default values.
    std::any (*makeDefault)() = nullptr;
    // The record read from a document's key map: missing keys keep their defaults and add an
    // error; keys the type does not define are ignored. A numeric value outside the range of its
    // field throws std::out_of_range.
    std::any (*read)(const KeyMap& values, Result& result) = nullptr;
    // The record's keys in their fixed order with their texts. A record of another type throws
    // std::bad_any_cast; a font outside the registry std::out_of_range("Unknown font").
    KeyValueList (*write)(const std::any& record) = nullptr;
};

// The catalogue in table order.
const std::vector<ComponentType>& componentTypes();

// The catalogue entry of that type name; std::runtime_error("no such type") for any other.
const ComponentType& componentType(const std::string& typeName);

// Value texts as a design document writes and reads them.
namespace text {
std::string fromColour(std::uint32_t argb);
std::uint32_t toColour(const std::string& text);
std::string fromReal(float value);
float toReal(const std::string& text);
int toInt(const std::string& text);
unsigned toUnsigned(const std::string& text);
bool toFlag(const std::string& text);
} // namespace text

} // namespace quolt::vellUI::core
