#pragma once

#include "core/PersistentPropertySet.h"

#include <juce_core/juce_core.h>

namespace quolt::mirova {

// The per-user preferences file. Without a location (no HOME) nothing is read or written and the
// values keep their defaults. A file that does not parse loads the empty values (0, false,
// imperial); it never stops an instance from loading.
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
