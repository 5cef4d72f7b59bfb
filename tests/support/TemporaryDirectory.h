#pragma once

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. The name is unique (mkdtemp), so tests running in parallel never share one.

#include <filesystem>
#include <string>
#include <vector>

namespace quolt::mirova::test {

class TemporaryDirectory {
public:
    // Creates <temporary directory>/<prefix>-XXXXXX; throws std::filesystem::filesystem_error
    // when it cannot.
    explicit TemporaryDirectory(const std::string& prefix = "veska-test");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of an entry of the directory.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The names of the entries, sorted; lets tests show that nothing was left behind.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

}  // namespace quolt::mirova::test
