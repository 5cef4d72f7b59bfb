#include "vellUI/ComponentSerializer.h"

#include "vellUI/core/ComponentType.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace quolt::vellUI {

FileCompatibilityException::FileCompatibilityException(std::string applicationName_,
    std::string applicationVersion_, std::string componentName_, std::string componentTypeName_)
    : std::out_of_range("File compatibility issue found!")
    , applicationName(std::move(applicationName_))
    , applicationVersion(std::move(applicationVersion_))
    , componentName(std::move(componentName_))
    , componentTypeName(std::move(componentTypeName_))
{
}

namespace {

std::string text(const juce::XmlElement* element, const char* attribute)
{
    return element != nullptr ? element->getStringAttribute(attribute).toStdString() : std::string();
}

int integer(const juce::XmlElement* element, const char* attribute)
{
    return element != nullptr ? element->getIntAttribute(attribute) : 0;
}

core::KeyMap readParameters(const juce::XmlElement* parameterSet)
{
    core::KeyMap values;
    if (parameterSet == nullptr)
        return values;
    for (const auto* parameter : parameterSet->getChildWithTagNameIterator("parameter")) {
        if (parameter->getNumAttributes() == 0)
            continue;
        // Only the first attribute counts; an earlier parameter of the same key wins.
        values.emplace(parameter->getAttributeName(0).toStdString(), parameter->getAttributeValue(0).toStdString());
    }
    return values;
}

// JUCE's parser never returns from an element whose content has a processing instruction
// ("<?…?>") followed by text, and its character steps can run past the end of text that is not
// UTF-8. Neither is in a design document; both are refused as bytes, before the parser.
bool isParseable(const std::string& xml)
{
    if (!juce::CharPointer_UTF8::isValidString(xml.data(), static_cast<int>(xml.size())))
        return false;
    auto start = xml.find('<');
    while (start != std::string::npos && start + 1 < xml.size() && (xml[start + 1] == '?' || xml[start + 1] == '!'))
        start = xml.find('<', start + 1);
    return start == std::string::npos || xml.find("<?", start) == std::string::npos;
}

} // namespace

ComponentSerializer::ComponentSerializer(core::IComponentManager& manager_)
    : manager(manager_)
{
}

std::vector<core::Result> ComponentSerializer::deserialize(const std::string& xml)
{
    const auto root = isParseable(xml) ? juce::XmlDocument::parse(juce::String::fromUTF8(xml.data(), static_cast<int>(xml.size())))
                                       : nullptr;
    if (root == nullptr || !root->hasTagName("projectData"))
        throw std::runtime_error("Design document is malformed");

    manager.clear();

    const auto* canvasElement = root->getChildByName("canvas");
    const auto* sizeElement = canvasElement != nullptr ? canvasElement->getChildByName("size") : nullptr;
    const auto* colourElement = canvasElement != nullptr ? canvasElement->getChildByName("color") : nullptr;
    auto canvas = manager.getCanvasPropertySet();
    canvas.size.width = integer(sizeElement, "width");
    canvas.size.height = integer(sizeElement, "height");
    canvas.color = text(colourElement, "color");
    manager.setCanvasPropertySet(canvas);

    std::vector<core::Result> results;
    const auto* components = root->getChildByName("components");
    if (components == nullptr)
        return results;

    for (const auto* element : components->getChildWithTagNameIterator("component")) {
        core::ComponentPropertySet properties;
        const auto* general = element->getChildByName("general");
        properties.uuid = text(general, "uuid");
        properties.name = text(general, "name");
        properties.typeName = text(general, "typeName");
        properties.isVisible = integer(general, "isVisible") != 0;
        properties.tooltip = text(general, "tooltip");

        const auto* bounds = element->getChildByName("bounds");
        properties.bounds = {integer(bounds, "x"), integer(bounds, "y"), integer(bounds, "width"), integer(bounds, "height")};

        const auto* accessibility = element->getChildByName("accessibility");
        properties.accessibility.enabled = integer(accessibility, "enabled") != 0;
        properties.accessibility.order = integer(accessibility, "order");
        properties.accessibility.title = text(accessibility, "title");
        properties.accessibility.description = text(accessibility, "description");

        const auto values = readParameters(element->getChildByName("parameterSet"));
        const auto& type = core::componentType(properties.typeName);

        core::Result result{properties.name, {}};
        try {
            properties.parameterSet = type.read(values, result);
        } catch (const std::logic_error&) {
            // A number out of its field's range, or no number at all where one belongs.
            const auto* meta = root->getChildByName("meta");
            const auto* application = meta != nullptr ? meta->getChildByName("application") : nullptr;
            throw FileCompatibilityException(text(application, "name"), text(application, "version"),
                properties.name, properties.typeName);
        }

        results.push_back(std::move(result));
        const auto uuid = properties.uuid;
        const auto visible = properties.isVisible;
        const auto enabled = properties.isEnabled;
        manager.add(properties);
        manager.setVisibility(uuid, visible);
        manager.setEnablement(uuid, enabled);
    }
    return results;
}

std::string ComponentSerializer::serialize(const std::string& applicationName, const std::string& version)
{
    juce::XmlElement root("projectData");

    auto* application = root.createNewChildElement("meta")->createNewChildElement("application");
    application->setAttribute("name", juce::String(applicationName));
    application->setAttribute("version", juce::String(version));

    const auto& canvas = manager.getCanvasPropertySet();
    auto* canvasElement = root.createNewChildElement("canvas");
    auto* size = canvasElement->createNewChildElement("size");
    size->setAttribute("width", canvas.size.width);
    size->setAttribute("height", canvas.size.height);
    canvasElement->createNewChildElement("color")->setAttribute("color", juce::String(canvas.color));

    auto* components = root.createNewChildElement("components");
    for (const auto& properties : manager.get()) {
        auto* element = components->createNewChildElement("component");
        auto* general = element->createNewChildElement("general");
        general->setAttribute("uuid", juce::String(properties.uuid));
        general->setAttribute("name", juce::String(properties.name));
        general->setAttribute("typeName", juce::String(properties.typeName));
        general->setAttribute("isVisible", properties.isVisible ? 1 : 0);
        general->setAttribute("tooltip", juce::String::fromUTF8(properties.tooltip.c_str()));

        auto* bounds = element->createNewChildElement("bounds");
        bounds->setAttribute("x", properties.bounds.x);
        bounds->setAttribute("y", properties.bounds.y);
        bounds->setAttribute("width", properties.bounds.width);
        bounds->setAttribute("height", properties.bounds.height);

        auto* accessibility = element->createNewChildElement("accessibility");
        accessibility->setAttribute("enabled", properties.accessibility.enabled ? 1 : 0);
        accessibility->setAttribute("order", properties.accessibility.order);
        accessibility->setAttribute("title", juce::String::fromUTF8(properties.accessibility.title.c_str()));
        accessibility->setAttribute("description", juce::String::fromUTF8(properties.accessibility.description.c_str()));

        auto* parameterSet = element->createNewChildElement("parameterSet");
        for (const auto& [key, value] : core::componentType(properties.typeName).write(properties.parameterSet))
            parameterSet->createNewChildElement("parameter")->setAttribute(juce::Identifier(key), juce::String::fromUTF8(value.c_str()));
    }

    return root.toString().toStdString();
}

} // namespace quolt::vellUI
