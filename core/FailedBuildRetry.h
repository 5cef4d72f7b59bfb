#pragma once

#include "core/EngineManager.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quolt::mirova::core {

// What a file looks like from outside, enough to tell that it may read differently: whether it is
// there, its inode, size, and modification and status-change times (a chmod or a file renamed into
// place changes only the status-change time).
struct FileStamp {
    bool exists = false;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;

    static FileStamp of(const std::string& path);
    bool operator==(const FileStamp&) const = default;
};

// Builds again after a failed build once one of the files it reads changes, so that a data set put
// right while the plug-in runs (rebuilt, restored, its permissions mended) is picked up without a
// new prepare. The first poll after a failure retries at once, since the files may have been put
// right between the failed read and that poll; after that only a change retries, so a set that
// stays broken costs a few stat calls per poll. Build thread only: it stats files and builds.
class FailedBuildRetry {
public:
    // files: the files a build reads, as they are named at the time of the poll.
    FailedBuildRetry(IEngineManager& engineManager, std::function<std::vector<std::string>()> files);

    // Returns whether it built.
    bool poll();

private:
    IEngineManager& engineManager;
    std::function<std::vector<std::string>()> files;
    // The stamps at the last retry; none while the engine stands.
    std::optional<std::vector<FileStamp>> tried;
};

} // namespace quolt::mirova::core
