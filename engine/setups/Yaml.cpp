#include "engine/setups/Yaml.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quolt::pexa::file
{

YamlNode YamlNode::getNode(const std::string& key) const
{
    if (!node.IsDefined() || node.IsNull())
        throw YamlMissingNodeError(key);
    if (!node.IsMap())
        throw YamlInvalidNodeAccessError();
    const YAML::Node& constNode = node;
    YAML::Node child = constNode[key];
    if (!child.IsDefined() || child.IsNull())
        throw YamlMissingNodeError(key);
    return YamlNode(child);
}

std::vector<YamlNode> YamlNode::getSequence() const
{
    if (!node.IsDefined() || node.IsNull())
        throw YamlMissingNodeError("sequence");
    if (!node.IsSequence())
        throw YamlInvalidNodeAccessError();
    std::vector<YamlNode> elements;
    elements.reserve(node.size());
    for (const auto& element : node)
        elements.emplace_back(element);
    return elements;
}

Yaml Yaml::fromText(const std::string& text)
{
    try
    {
        return Yaml(YAML::Load(text));
    }
    catch (const YAML::Exception&)
    {
        throw YamlMalformedError();
    }
}

Yaml Yaml::fromFile(const std::string& path)
{
    // Read here rather than by yaml-cpp, which does not cope well with directories and read errors.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw YamlMalformedError();
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        throw YamlMalformedError();
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw YamlMalformedError();
    return fromText(text);
}

}
