#pragma once

#include "core/PersistentPropertySet.h"

#include <juce_core/juce_core.h>

namespace quolt::mirova {

// The per-user preferences file. Without a location (no HOME) nothing is read or written and the
// values keep their defaults. An entry that is missing or not a number of its kind loads its
// default. A file that is no preferences document (damaged, truncated, another file) is moved aside
// as "preferences.xml.damaged" (".damaged.1", ".damaged.2", … when that exists) and replaced by the
// defaults; an empty one is replaced. Neither stops an instance from loading.
class PreferenceHandler final : public core::IPreferenceHandler {
public:
    static constexpr const char* fileName = "preferences.xml";

    // The file, or juce::File() when there is no location. A relative or empty location stands for
    // none too, so a bad environment never writes into the working directory.
    explicit PreferenceHandler(juce::File file);

    // Shared by every instance in the process; the location is taken from the environment at
    // first use.
    static PreferenceHandler& getInstance();

    // Linux: $XDG_CONFIG_HOME (default $HOME/.config)/Veltran/VESKA/preferences.xml.
    // macOS: $HOME/Library/Application Support/Veltran/VESKA/preferences.xml.
    static juce::File defaultLocation();

    bool isAvailable() const override;
    void createOnDisk() const override;
    void load(core::IPersistentPropertySet& set) const override;
    void save(const core::IPersistentPropertySet& set) const override;

    const juce::File& getFile() const { return file; }

private:
    juce::File file;
};

} // namespace quolt::mirova
