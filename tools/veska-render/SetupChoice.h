#pragma once

// Picks the speaker setup for a file and resolves channel lists (--solo, --mute).

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quolt::mirova::offline {

class SetupChoiceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The part of a speaker setup the choice needs: its name as written in the setup text
// ("7_1_4") and its loudspeaker labels in channel order.
struct SetupSummary {
    std::string name;
    std::vector<std::string> labels;
};

// "7_1_4" -> "7.1.4", the name users see.
std::string displayName(const std::string& setupName);

struct SetupChoice {
    size_t index = 0;
    std::vector<std::string> warnings;
};

// By name when `requested` is set ("7.1.4", "7_1_4", "stereo": case and '.'/'_' do not
// matter), otherwise the one setup whose loudspeaker count equals the file's channel
// count. `fileName` only words the messages.
SetupChoice chooseSetup(const std::vector<SetupSummary>& setups, const std::optional<std::string>& requested,
                        int fileChannels, const std::string& fileName);

// Channel tokens (1-based numbers or labels, case-insensitive) to 0-based channel indices.
std::vector<unsigned long> resolveChannels(const SetupSummary& setup, const std::vector<std::string>& tokens,
                                           const std::string& option);

}  // namespace quolt::mirova::offline
