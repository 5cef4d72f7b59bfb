/*
 * Stats every file a build reads into a stamp and compares the list with the one saved at the last
 * retry; a differing list, or none saved, retries.
 */
#include "core/FailedBuildRetry.h"

#include <sys/stat.h>

#include <utility>

namespace quolt::mirova::core {

namespace {

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

} // namespace

FileStamp FileStamp::of(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A missing or unreadable file gives the default stamp, so its appearing later counts as a
        // change.
        return {};
    }
    return {true, static_cast<unsigned long long>(status.st_ino), static_cast<long long>(status.st_size),
            nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

FailedBuildRetry::FailedBuildRetry(IEngineManager& engineManager_, std::function<std::vector<std::string>()> files_)
    : engineManager(engineManager_), files(std::move(files_))
{
}

bool FailedBuildRetry::poll()
{
    if (!engineManager.buildFailed()) {
        // Clearing makes the next failure retry at once.
        tried.reset();
        return false;
    }
    std::vector<FileStamp> now;
    for (const auto& file : files()) {
        now.push_back(FileStamp::of(file));
    }
    // The vectors compare element by element, so a longer, shorter or reordered file list also
    // retries.
    if (tried && *tried == now) {
        return false;
    }
    tried = std::move(now);
    engineManager.retry();
    return true;
}

} // namespace quolt::mirova::core
