#include "services/UpdateSettings.h"

#include "services/Xml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>

namespace quolt::mirova {

namespace {

juce::String setting(const juce::ValueTree& tree, const char* key, const char* variable)
{
    if (const char* value = std::getenv(variable)) {
        return juce::String::fromUTF8(value).trim();
    }
    return tree.getChildWithName(juce::Identifier(key)).getProperty("Value").toString().trim();
}

} // namespace

UpdateSettings UpdateSettings::load(const juce::File& preferences)
{
    juce::ValueTree tree;
    if (preferences != juce::File() && preferences.existsAsFile()) {
        if (const auto xml = parseOutsideXml(preferences.loadFileAsString())) {
            tree = juce::ValueTree::fromXml(*xml);
        }
    }
    UpdateSettings settings;
    settings.serviceUrl = setting(tree, serviceUrlKey, serviceUrlVariable);
    settings.accessCode = setting(tree, accessCodeKey, accessCodeVariable);
    settings.downloadPageUrl = setting(tree, downloadPageUrlKey, downloadPageUrlVariable);
    return settings;
}

bool UpdateSettings::isWebAddress(const juce::String& url)
{
    const juce::String scheme = url.upToFirstOccurrenceOf("://", false, false).toLowerCase();
    return (scheme == "http" || scheme == "https") && url.length() > scheme.length() + 3;
}

} // namespace quolt::mirova
