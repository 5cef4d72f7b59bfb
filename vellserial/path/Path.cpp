/*
 * Resolves the data directory from the environment and joins fixed file names onto it.
 * defaultDataDirectory runs when a Path is default-constructed and prefers VESKA_DATA_DIR, then on
 * non-Apple systems an absolute XDG_DATA_HOME, then the home directory taken from HOME or the
 * password database.
 */
#include "vellserial/path/Path.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#if !defined(__APPLE__)
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace quolt::mirova::core
{

namespace
{

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and one set to the empty string both yield an empty string, so callers
    // treat them alike.
    return value != nullptr ? std::string(value) : std::string();
}

#if !defined(__APPLE__)
std::string homeDirectory()
{
    if (auto home = environment("HOME"); !home.empty())
        return home;
    // Hosts started outside a login session may lack HOME; the password database still knows.
    std::vector<char> storage(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, storage.data(), storage.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr)
        return found->pw_dir;
    // Empty when neither source knows the home directory, so the default becomes the relative path
    // .local/share/Veltran/VESKA.
    return {};
}
#endif

}  // namespace

Path::Path() : directory(defaultDataDirectory()) {}

Path::Path(std::string directory_) : directory(std::move(directory_)) {}

std::string Path::defaultDataDirectory()
{
    if (auto overridden = environment("VESKA_DATA_DIR"); !overridden.empty())
        return overridden;
#if defined(__APPLE__)
    return "/Library/Application Support/Veltran/VESKA";
#else
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
    if (auto xdg = environment("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        base = xdg;
    else
        base = std::filesystem::path(homeDirectory()) / ".local" / "share";
    return (base / "Veltran" / "VESKA").string();
#endif
}

std::string Path::join(const std::string& fileName) const
{
    return (std::filesystem::path(directory) / fileName).string();
}

std::string Path::getHpcDatFilePath() const
{
    return join("hpc.dat");
}

std::string Path::getHrirDatFilePath() const
{
    return join("hrir.dat");
}

std::string Path::getPbrirDatFilePath(int sampleRate) const
{
    // E.g. 48000 gives <directory>/48000_pbrir.dat.
    return join(std::to_string(sampleRate) + "_pbrir.dat");
}

std::string Path::getHeadMeasurementDocPath() const
{
    return join("VESKA - Head Measurement.pdf");
}

}  // namespace quolt::mirova::core
