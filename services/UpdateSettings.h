#pragma once

#include <juce_core/juce_core.h>

namespace quolt::mirova {

// Where the newer-version check asks and where its button leads. Nothing is built in: each entry
// comes from the preferences file and is replaced by its environment variable when that is set
// (even to an empty text, which turns the entry off).
struct UpdateSettings {
    // Children of the preferences file, each with its text in the "Value" property.
    static constexpr const char* serviceUrlKey = "updateServiceUrl";
    static constexpr const char* accessCodeKey = "updateAccessCode";
    static constexpr const char* downloadPageUrlKey = "downloadPageUrl";
    static constexpr const char* serviceUrlVariable = "VESKA_UPDATE_URL";
    static constexpr const char* accessCodeVariable = "VESKA_UPDATE_CODE";
    static constexpr const char* downloadPageUrlVariable = "VESKA_DOWNLOAD_URL";

    juce::String serviceUrl;      // the release service's endpoint; no check without one
    juce::String accessCode;      // sent as the query parameter "code" when not empty
    juce::String downloadPageUrl; // opened by the notification button
    int timeoutMs = 5000;         // for connecting and for each wait on the answer

    // A file that is missing or does not parse gives empty entries.
    static UpdateSettings load(const juce::File& preferences);

    // Only http and https addresses are used; anything else counts as no address.
    static bool isWebAddress(const juce::String& url);
};

} // namespace quolt::mirova
