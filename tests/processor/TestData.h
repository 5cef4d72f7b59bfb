#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quolt::mirova::test {

// A small data set written with the project's own writers into a temporary folder: a room part and
// direct part for every loudspeaker position of the embedded setups, an HRIR grid and two headphone
// models, for the given sample rates. Short, noise-like IRs so renderings differ by direction.
class TestData {
public:
    static constexpr const char* modelA = "Model A";
    static constexpr const char* modelB = "Model B";

    explicit TestData(const std::vector<int>& rates);
    ~TestData();

    const std::filesystem::path& directory() const { return dir; }
    std::string pbrirFile(int rate) const;

private:
    std::filesystem::path dir;
};

} // namespace quolt::mirova::test
