#pragma once

// A thin reading layer over yaml-cpp that reports the three ways a document can fail a reader:
// bad syntax, a required node that is absent, and a node of the wrong kind or type.

#include <yaml-cpp/yaml.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::pexa::file
{

struct YamlMalformedError : std::runtime_error
{
    YamlMalformedError() : std::runtime_error("Yaml content is malformed") {}
};

struct YamlMissingNodeError : std::runtime_error
{
    explicit YamlMissingNodeError(const std::string& key) : std::runtime_error("Yaml node missing: " + key) {}
};

struct YamlInvalidNodeAccessError : std::runtime_error
{
    YamlInvalidNodeAccessError() : std::runtime_error("Yaml node has an invalid data type") {}
};

class YamlNode
{
public:
    explicit YamlNode(YAML::Node node) : node(std::move(node)) {}

    // The value under key. Absent or null: YamlMissingNodeError; this node is no map:
    // YamlInvalidNodeAccessError.
    YamlNode getNode(const std::string& key) const;

    // The elements of a sequence node; any other kind raises YamlInvalidNodeAccessError.
    std::vector<YamlNode> getSequence() const;

    bool isScalar() const { return node.IsScalar(); }

    // Converts a scalar; a null value raises YamlMissingNodeError, a failed conversion
    // YamlInvalidNodeAccessError.
    template <typename T>
    T getValue() const
    {
        if (!node.IsDefined() || node.IsNull())
            throw YamlMissingNodeError("value");
        if (!node.IsScalar())
            throw YamlInvalidNodeAccessError();
        try
        {
            return node.as<T>();
        }
        catch (const YAML::Exception&)
        {
            throw YamlInvalidNodeAccessError();
        }
    }

private:
    YAML::Node node;
};

class Yaml
{
public:
    // Both raise YamlMalformedError on a syntax error; fromFile also when the file cannot be read.
    static Yaml fromText(const std::string& text);
    static Yaml fromFile(const std::string& path);

    YamlNode getRootNode() const { return YamlNode(root); }

private:
    explicit Yaml(YAML::Node root) : root(std::move(root)) {}
    YAML::Node root;
};

}
