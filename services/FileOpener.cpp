#include "services/FileOpener.h"

#include "services/UpdateSettings.h"

#include <juce_core/juce_core.h>

namespace quolt::mirova {

namespace {

// Hands a file path or web address to the desktop.
void openWithDesktop(const juce::String& target)
{
#if JUCE_LINUX || JUCE_BSD
    // One argument, without a shell: paths and addresses come from the environment and may hold
    // any character.
    juce::ChildProcess opener;
    opener.start(juce::StringArray{"xdg-open", target}, 0);
#else
    juce::Process::openDocument(target, {});
#endif
}

} // namespace

void FileOpener::open(const std::string& path) const
{
    if (path.empty() || !juce::File::isAbsolutePath(path)) {
        return;
    }
    const juce::File file(path);
    if (!file.existsAsFile()) {
        return;
    }
    openWithDesktop(file.getFullPathName());
}

WebPage::WebPage(std::string url_) : url(std::move(url_)) {}

void WebPage::launch() const
{
    const juce::String address = juce::String::fromUTF8(url.c_str());
    if (UpdateSettings::isWebAddress(address)) {
        openWithDesktop(address);
    }
}

} // namespace quolt::mirova
