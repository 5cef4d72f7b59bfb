/*
 * Describes every widget type the layout tool knows: its name, default size, and three functions
 * that make a default parameter record, read one from a key/value map, and write one back out.
 * Reading walks the record's fields() list, looks each key up, and converts the text according to
 * the field's type. Missing keys and unknown names are collected in the Result instead of
 * stopping, while malformed numbers throw from the std::sto* calls. Writing formats the fields in
 * the same order, with formats that parseInto reads back. componentType looks a name up in a
 * static table that is built on first use.
 */
#include "vellUI/core/ComponentType.h"

#include "vellUI/Fonts.h"
#include "vellUI/core/ParameterSets.h"

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace quolt::vellUI::core {

namespace text {

std::string fromColour(std::uint32_t argb)
{
    char buffer[16];
    // Lowercase hex without leading zeros, e.g. 0xFF000000 gives "ff000000" and 0x0000FF00 gives
    // "ff00"; toColour reads both back.
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(argb));
    return buffer;
}

std::uint32_t toColour(const std::string& text)
{
    // std::stoull would accept a leading minus and wrap it, so any minus sign is refused first.
    if (text.find('-') != std::string::npos)
        throw std::invalid_argument("colour");
    // Base 16 also accepts an optional "0x" prefix. "FF000000" gives 4278190080, and text with no
    // hex digits throws std::invalid_argument.
    const auto value = std::stoull(text, nullptr, 16);
    // Nine hex digits such as "1FFFFFFFF" fit an unsigned long long but not 32 bits, so they
    // throw.
    if (value > std::numeric_limits<std::uint32_t>::max())
        throw std::out_of_range("colour");
    return static_cast<std::uint32_t>(value);
}

std::string fromReal(float value)
{
    char buffer[64];
    // Six decimals: 0.5f gives "0.500000", and anything below the sixth decimal is rounded away.
    std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(value));
    return buffer;
}

float toReal(const std::string& text)
{
    // Reads the leading number and ignores the rest, so "1.5dB" gives 1.5. Text with no number
    // throws.
    return std::stof(text);
}

int toInt(const std::string& text)
{
    // Same rule as toReal: "12px" gives 12. Values outside int throw std::out_of_range.
    return std::stoi(text);
}

unsigned toUnsigned(const std::string& text)
{
    // std::stoul accepts a sign and wraps negative numbers; an unsigned field has neither.
    if (text.find('-') != std::string::npos)
        throw std::out_of_range("unsigned");
    // Parsed wide so that a value above unsigned's maximum is caught by the next check instead of
    // being truncated.
    const auto value = std::stoull(text);
    if (value > std::numeric_limits<unsigned>::max())
        throw std::out_of_range("unsigned");
    return static_cast<unsigned>(value);
}

bool toFlag(const std::string& text)
{
    // Any nonzero integer counts as set: "2" is true, "0" is false, and non-numeric text throws.
    return toInt(text) != 0;
}

} // namespace text

namespace {

template <class Member>
struct MemberValue;
template <class Record, class Value>
struct MemberValue<Value Record::*> {
    using type = Value;
};

const char* alignmentName(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Center: return "Center";
    case TextAlignment::Right: return "Right";
    // Left and any value outside the three named cases fall through to "Left".
    case TextAlignment::Left: break;
    }
    return "Left";
}

// Parses one key's text into the field; returns false when the text names nothing known and the
// field keeps its default.
template <class Value>
bool parseInto(Value& field, const std::string& value)
{
    if constexpr (std::is_same_v<Value, juce::Colour>)
        field = juce::Colour(text::toColour(value));
    else if constexpr (std::is_same_v<Value, float>)
        field = text::toReal(value);
    else if constexpr (std::is_same_v<Value, int>)
        field = text::toInt(value);
    else if constexpr (std::is_same_v<Value, unsigned>)
        field = text::toUnsigned(value);
    else if constexpr (std::is_same_v<Value, bool>)
        field = text::toFlag(value);
    else if constexpr (std::is_same_v<Value, std::string>)
        field = value;
    else if constexpr (std::is_same_v<Value, juce::Font>) {
        // A font name carries no height, so the record's default height is kept. A name missing
        // from the registry is reported instead of thrown.
        const auto height = field.getHeight();
        try {
            field = Fonts::get(value).withHeight(height);
        } catch (const std::out_of_range&) {
            return false;
        }
    } else if constexpr (std::is_same_v<Value, TextAlignment>) {
        // Exact, case-sensitive match: "center" is unknown and the default stays.
        if (value == "Left")
            field = TextAlignment::Left;
        else if (value == "Center")
            field = TextAlignment::Center;
        else if (value == "Right")
            field = TextAlignment::Right;
        else
            return false;
    } else if constexpr (std::is_same_v<Value, MeterOrientation>)
        field = value == "LeftToRight" ? MeterOrientation::LeftToRight : MeterOrientation::BottomToTop;
    // Exceptions from the numeric conversions above are not caught here; they leave parseInto and
    // read.
    return true;
}

template <class Value>
std::string format(const Value& field)
{
    if constexpr (std::is_same_v<Value, juce::Colour>)
        return text::fromColour(field.getARGB());
    else if constexpr (std::is_same_v<Value, float>)
        return text::fromReal(field);
    else if constexpr (std::is_same_v<Value, int> || std::is_same_v<Value, unsigned>)
        return std::to_string(field);
    else if constexpr (std::is_same_v<Value, bool>)
        return field ? "1" : "0";
    else if constexpr (std::is_same_v<Value, std::string>)
        return field;
    else if constexpr (std::is_same_v<Value, juce::Font>)
        return Fonts::getFontName(field);
    else if constexpr (std::is_same_v<Value, TextAlignment>)
        return alignmentName(field);
    else
        return field == MeterOrientation::LeftToRight ? "LeftToRight" : "BottomToTop";
}

template <class Record>
std::any makeDefault()
{
    // The record's own member defaults are the type's defaults.
    return Record{};
}

template <class Record>
std::any read(const KeyMap& values, Result& result)
{
    Record record;
    // A record with no fields yields its default and no errors.
    if constexpr (std::is_empty_v<Record>)
        return record;
    for (const auto& field : Record::fields()) {
        const auto found = values.find(field.key);
        if (found == values.end()) {
            // The field keeps its default, and the loop goes on to the next key.
            result.errors.push_back({Error::missingKey, field.key});
            continue;
        }
        // field.member holds one of several member-pointer types; the visit picks the parseInto
        // overload for the type of that member.
        std::visit([&](auto member) {
            if (!parseInto(record.*member, found->second))
                result.errors.push_back({Error::unknownValue, field.key});
        }, field.member);
    }
    return record;
}

template <class Record>
KeyValueList write(const std::any& value)
{
    // Throws std::bad_any_cast unless the value holds exactly this Record, as the same entry's
    // makeDefault and read produce.
    const auto& record = std::any_cast<const Record&>(value);
    KeyValueList list;
    if constexpr (std::is_empty_v<Record>)
        return list;
    for (const auto& field : Record::fields())
        std::visit([&](auto member) { list.emplace_back(field.key, format(record.*member)); }, field.member);
    return list;
}

template <class Record>
ComponentType entry(const char* name, int width, int height)
{
    // Binds all three functions to one Record type, so an entry's parameterSet is always that
    // type.
    return {name, width, height, &makeDefault<Record>, &read<Record>, &write<Record>};
}

} // namespace

const std::vector<ComponentType>& componentTypes()
{
    // A function-local static, initialised once on the first call; each size is the width and
    // height a new widget of that type gets.
    static const std::vector<ComponentType> table{
        entry<EmptyParameterSet>("VeltranRoomView", 600, 400),
        entry<EmptyParameterSet>("VeltranSchematicView", 600, 400),
        entry<TernaryButtonParameterSet>("TernaryButton", 100, 30),
        entry<TernaryLightParameterSet>("TernaryLight", 12, 6),
        entry<TextButtonParameterSet>("TextButton", 100, 30),
        entry<LabelParameterSet>("Label", 100, 30),
        entry<MultilineTextParameterSet>("MultilineText", 200, 90),
        entry<EmptyParameterSet>("Separator", 300, 10),
        entry<EmptyParameterSet>("CogButton", 30, 30),
        entry<EmptyParameterSet>("CrossButton", 30, 30),
        entry<EmptyParameterSet>("MusicNoteButton", 12, 12),
        entry<EmptyParameterSet>("LeftArrowButton", 14, 12),
        entry<EmptyParameterSet>("RightArrowButton", 14, 12),
        entry<EmptyParameterSet>("IconLinkButton", 12, 12),
        entry<EmptyParameterSet>("DimmerComponent", 200, 200),
        entry<TextFieldParameterSet>("TextField", 250, 30),
        entry<EmptyParameterSet>("RotarySlider", 50, 50),
        entry<EmptyParameterSet>("ComboBox", 80, 20),
        entry<DropDownMenuParameterSet>("DropDownMenu", 100, 21),
        entry<TextToggleParameterSet>("TextToggle", 80, 40),
        entry<TextToggleParameterSetBasic>("OutlinedTextToggle", 46, 20),
        entry<EmptyParameterSet>("DisclosureTriangle", 7, 6),
        entry<CheckBoxParameterSet>("CheckBox", 10, 10),
        entry<TextToggleParameterSetBasic>("VisualizerToggle", 75, 20),
        entry<PowerToggleParameterSet>("PowerToggle", 28, 20),
        entry<KnobParameterSet>("Knob", 60, 60),
        entry<QH40ParameterSet>("QH40", 168, 252),
        entry<LineParameterSet>("Line", 200, 10),
        entry<LinearSliderParameterSet>("LinearSlider", 200, 30),
        entry<PanelParameterSet>("Panel", 72, 72),
        entry<EmptyParameterSet>("TrianglePad", 228, 204),
        entry<EmptyParameterSet>("TrianglePadMicro", 228, 204),
        entry<MeterParameterSet>("Meter", 20, 200),
        entry<ValueFieldParameterSet>("ValueField", 36, 12),
        entry<EmptyParameterSet>("LowShelfFilterIcon", 12, 6),
        entry<EmptyParameterSet>("BellFilterIcon", 12, 6),
        entry<EmptyParameterSet>("HighShelfFilterIcon", 12, 6),
        entry<EmptyParameterSet>("VeltranLogo", 252, 56),
        entry<EmptyParameterSet>("ZirkaLogo", 90, 16),
        entry<EmptyParameterSet>("VeskaLogo", 66, 56),
    };
    return table;
}

const ComponentType& componentType(const std::string& typeName)
{
    // Linear search by exact, case-sensitive name.
    for (const auto& type : componentTypes())
        if (type.name == typeName)
            return type;
    // An unknown name has no fallback entry; the caller must handle the exception.
    throw std::runtime_error("no such type");
}

} // namespace quolt::vellUI::core
