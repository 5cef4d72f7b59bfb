#include "services/FileOpener.h"

#include <juce_core/juce_core.h>

namespace quolt::mirova {

void FileOpener::open(const std::string& path) const
{
    if (path.empty() || !juce::File::isAbsolutePath(path)) {
        return;
    }
    const juce::File file(path);
    if (!file.existsAsFile()) {
        return;
    }
#if JUCE_LINUX || JUCE_BSD
    // Handed to the desktop's opener as one argument, without a shell: the data directory comes
    // from the environment and may hold any character.
    juce::ChildProcess opener;
    opener.start(juce::StringArray{"xdg-open", file.getFullPathName()}, 0);
#else
    juce::Process::openDocument(file.getFullPathName(), {});
#endif
}

} // namespace quolt::mirova
