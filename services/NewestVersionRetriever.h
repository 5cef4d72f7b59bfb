#pragma once

#include "core/INewestVersionRetriever.h"
#include "core/ListenerList.h"
#include "services/UpdateSettings.h"

#include <juce_events/juce_events.h>

#include <optional>

namespace quolt::mirova {

// One newer-version check per retrieve(), on its own thread: posts {"Os","Application","Channel"}
// to the release service and, when the reply's "newestVersion" is any text other than this
// release's, hands the reply to the listeners on the message thread. Every failure is silent.
// Without a web address in the settings no request is made. Destruction cancels a request under
// way and waits for the thread; a reply posted before that is dropped.
class NewestVersionRetriever final : public core::INewestVersionRetriever, private juce::Thread {
public:
    using Listener = core::INewestVersionRetriever::Listener;

    static constexpr const char* application = "VESKA";
    static constexpr const char* channel = "public";
#if JUCE_MAC
    static constexpr const char* os = "MacOSX";
#elif JUCE_WINDOWS
    static constexpr const char* os = "Windows";
#else
    static constexpr const char* os = "Linux";
#endif

    NewestVersionRetriever(UpdateSettings settings, juce::String ownVersion);
    ~NewestVersionRetriever() override;

    void retrieve() override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

    // The request body: {"Os":"...","Application":"...","Channel":"..."} without whitespace.
    static juce::String requestBody();
    // The reply's "newestVersion" when it differs from ownVersion; nothing for a reply that is not
    // a JSON object with that member, or that names ownVersion.
    static std::optional<juce::String> newerVersion(const juce::String& reply, const juce::String& ownVersion);

private:
    void run() override;
    void notify(const juce::String& reply);

    const UpdateSettings settings;
    const juce::String ownVersion;
    core::ListenerList<Listener> listeners;
    juce::CriticalSection streamLock;
    juce::WebInputStream* stream = nullptr; // the request under way, guarded by streamLock
    bool cancelled = false;                 // guarded by streamLock

    JUCE_DECLARE_WEAK_REFERENCEABLE(NewestVersionRetriever)
    // Made on the message thread, copied by the request thread for the posted call.
    const juce::WeakReference<NewestVersionRetriever> self{this};
};

} // namespace quolt::mirova
