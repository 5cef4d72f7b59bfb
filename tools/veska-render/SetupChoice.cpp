#include "tools/veska-render/SetupChoice.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quolt::mirova::offline {

namespace {

std::string comparable(const std::string& name)
{
    std::string key;
    for (unsigned char c : name)
        key += c == '_' ? '.' : static_cast<char>(std::tolower(c));
    return key;
}

std::string joinNames(const std::vector<SetupSummary>& setups, const std::vector<size_t>& indices,
                      const char* lastSeparator)
{
    std::string text;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i > 0)
            text += i + 1 == indices.size() ? lastSeparator : ", ";
        text += displayName(setups[indices[i]].name);
    }
    return text;
}

std::string channelsWord(size_t count)
{
    return std::to_string(count) + (count == 1 ? " channel" : " channels");
}

}  // namespace

std::string displayName(const std::string& setupName)
{
    std::string name = setupName;
    std::replace(name.begin(), name.end(), '_', '.');
    return name;
}

SetupChoice chooseSetup(const std::vector<SetupSummary>& setups, const std::optional<std::string>& requested,
                        int fileChannels, const std::string& fileName)
{
    std::vector<size_t> all(setups.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    const size_t channels = fileChannels > 0 ? static_cast<size_t>(fileChannels) : 0;

    SetupChoice choice;
    if (requested) {
        const auto match = std::find_if(setups.begin(), setups.end(), [&](const SetupSummary& s) {
            return comparable(s.name) == comparable(*requested);
        });
        if (match == setups.end())
            throw SetupChoiceException("unknown setup \"" + *requested + "\" (choose " +
                                       joinNames(setups, all, " or ") + ")");
        choice.index = static_cast<size_t>(match - setups.begin());
        const size_t needed = match->labels.size();
        const std::string name = displayName(match->name);
        if (channels < needed)
            throw SetupChoiceException(fileName + " has " + channelsWord(channels) + " but " + name + " needs " +
                                       std::to_string(needed));
        if (channels > needed)
            choice.warnings.push_back(fileName + " has " + channelsWord(channels) + "; " + name + " uses the first " +
                                      std::to_string(needed) + ", the others are ignored");
        return choice;
    }

    std::vector<size_t> fitting;
    for (size_t i = 0; i < setups.size(); ++i)
        if (setups[i].labels.size() == channels)
            fitting.push_back(i);
    if (fitting.size() == 1) {
        choice.index = fitting.front();
        return choice;
    }
    if (fitting.size() > 1)
        throw SetupChoiceException(fileName + " has " + channelsWord(channels) + ", which fits " +
                                   joinNames(setups, fitting, " and ") + ": choose one with --setup");

    std::vector<size_t> bySize = all;
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](size_t a, size_t b) { return setups[a].labels.size() < setups[b].labels.size(); });
    std::string known;
    for (size_t i : bySize)
        known += (known.empty() ? "" : ", ") + displayName(setups[i].name) + " " +
                 std::to_string(setups[i].labels.size());
    throw SetupChoiceException(fileName + " has " + channelsWord(channels) +
                               ", which fits no speaker setup (channels per setup: " + known + ")");
}

std::vector<unsigned long> resolveChannels(const SetupSummary& setup, const std::vector<std::string>& tokens,
                                           const std::string& option)
{
    std::vector<unsigned long> indices;
    for (const std::string& token : tokens) {
        unsigned long number = 0;
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
        if (error == std::errc() && end == token.data() + token.size()) {
            if (number < 1 || number > setup.labels.size())
                throw SetupChoiceException(option + ": channel " + token + " is not in " + displayName(setup.name) +
                                           " (channels 1 to " + std::to_string(setup.labels.size()) + ")");
            indices.push_back(number - 1);
            continue;
        }
        const auto label = std::find_if(setup.labels.begin(), setup.labels.end(), [&](const std::string& l) {
            return comparable(l) == comparable(token);
        });
        if (label == setup.labels.end()) {
            std::string labels;
            for (const std::string& l : setup.labels)
                labels += (labels.empty() ? "" : ", ") + l;
            throw SetupChoiceException(option + ": no channel \"" + token + "\" in " + displayName(setup.name) +
                                       " (" + labels + ")");
        }
        indices.push_back(static_cast<unsigned long>(label - setup.labels.begin()));
    }
    return indices;
}

}  // namespace quolt::mirova::offline
