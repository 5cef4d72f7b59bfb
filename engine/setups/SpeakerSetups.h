#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quolt::mirova::engine
{

struct Speaker
{
    bool isLfe = false;
    int32_t azimuth = 0;    // whole degrees, negative to the listener's left
    int32_t elevation = 0;  // whole degrees, positive upward
    std::string label;
};

struct SpeakerSetup
{
    std::string name;               // as written in the setup text, e.g. "7_1_4"
    std::vector<Speaker> speakers;  // in input-channel order
};

// Canonical label orders used to place channels in the editor.
inline constexpr std::array<std::string_view, 11> smpteChannelOrder{
    "L", "R", "C", "LS", "RS", "LRS", "RRS", "LTF", "RTF", "LTR", "RTR"};
inline constexpr std::array<std::string_view, 12> smpteChannelOrderWithLfe{
    "L", "R", "C", "LFE", "LS", "RS", "LRS", "RRS", "LTF", "RTF", "LTR", "RTR"};

struct YamlContentMalformedException : std::runtime_error
{
    YamlContentMalformedException() : std::runtime_error("Loudspeaker Setups Yaml content is malformed") {}
};

struct YamlMissingNodeException : std::runtime_error
{
    YamlMissingNodeException() : std::runtime_error("Loudspeaker Setups Yaml has a missing node") {}
};

struct YamlInvalidNodeAccessException : std::runtime_error
{
    YamlInvalidNodeAccessException() : std::runtime_error("Loudspeaker Setups Yaml has an invalid node data type") {}
};

struct YamlInvalidVersionStringException : std::runtime_error
{
    YamlInvalidVersionStringException() : std::runtime_error("Loudspeaker Setups Yaml has an invalid version string") {}
};

// Parses a setup text into setups in document order; angles are truncated toward zero to whole
// degrees. Raises one of the four exceptions above.
std::vector<SpeakerSetup> parseSpeakerSetups(const std::string& yamlText);

}
