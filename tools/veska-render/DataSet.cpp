#include "tools/veska-render/DataSet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace quolt::mirova::offline {

namespace fs = std::filesystem;

namespace {

std::string buildCommand(const std::string& directory, bool chosenDirectory)
{
    return chosenDirectory ? "`veska-data build --out " + directory + "`" : std::string("`veska-data build`");
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string joinRates(const std::vector<int>& rates)
{
    std::string text;
    for (size_t i = 0; i < rates.size(); ++i) {
        if (i > 0)
            text += i + 1 == rates.size() ? " and " : ", ";
        text += std::to_string(rates[i]);
    }
    return text + " Hz";
}

}  // namespace

std::vector<int> findPbrirRates(const std::string& directory)
{
    std::vector<int> rates;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string suffix = "_pbrir.dat";
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        int rate = 0;
        const char* first = name.data();
        const char* last = name.data() + name.size() - suffix.size();
        auto [parsedEnd, parseError] = std::from_chars(first, last, rate);
        if (parseError == std::errc() && parsedEnd == last && rate > 0 && std::to_string(rate) == std::string(first, last))
            rates.push_back(rate);
    }
    std::sort(rates.begin(), rates.end());
    return rates;
}

void requireDataSet(const std::string& directory, int sampleRate, bool chosenDirectory)
{
    const std::string buildHint = "build it with " + buildCommand(directory, chosenDirectory) +
                                  (chosenDirectory ? "" : ", or point --data at a data set");
    std::error_code error;
    if (!fs::is_directory(directory, error))
        throw DataSetException("no data set at " + directory + ": " + buildHint);

    std::vector<std::string> missing;
    for (const char* name : {"hrir.dat", "hpc.dat"})
        if (!fs::is_regular_file(fs::path(directory) / name, error))
            missing.push_back(name);
    const std::vector<int> rates = findPbrirRates(directory);
    if (rates.empty())
        missing.push_back("<rate>_pbrir.dat");
    if (missing.size() == 3)
        throw DataSetException("no data set in " + directory + ": " + buildHint);
    if (!missing.empty()) {
        std::string names;
        for (const auto& m : missing)
            names += (names.empty() ? "" : ", ") + m;
        throw DataSetException("the data set in " + directory + " is incomplete (missing " + names + "): rebuild it with " +
                               buildCommand(directory, chosenDirectory) + " --force");
    }
    if (!std::binary_search(rates.begin(), rates.end(), sampleRate))
        throw DataSetException("the data set in " + directory + " has no room responses for " +
                               std::to_string(sampleRate) + " Hz; it has " + joinRates(rates) +
                               ": resample the input to one of them, or add the rate with " +
                               buildCommand(directory, chosenDirectory) + " --rates ... --force");
}

std::string chooseHeadphone(const std::vector<std::string>& models, const std::optional<std::string>& requested)
{
    if (models.empty())
        throw DataSetException("the headphone catalogue (hpc.dat) lists no headphone model");
    if (!requested)
        return models.front();
    if (std::find(models.begin(), models.end(), *requested) != models.end())
        return *requested;
    std::vector<std::string> similar;
    for (const auto& m : models)
        if (lower(m) == lower(*requested))
            similar.push_back(m);
    if (similar.size() == 1)
        return similar.front();
    std::string list;
    for (const auto& m : models)
        list += "\n  " + m;
    throw DataSetException("unknown headphone \"" + *requested + "\"; the data set has:" + list);
}

}  // namespace quolt::mirova::offline
