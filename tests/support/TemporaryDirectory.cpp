/*
 * Creates a uniquely named directory under the system's temporary path with mkdtemp and removes
 * it, with everything inside, when the object is destroyed. entries lists the names directly
 * inside it in sorted order.
 */
#include "tests/support/TemporaryDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace quolt::mirova::test {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place; pattern.data() is writable as of C++17.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::filesystem::filesystem_error("cannot create a temporary directory", pattern,
                                                std::error_code(errno, std::generic_category()));
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryDirectory::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // The sort is needed because directory_iterator gives no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quolt::mirova::test
