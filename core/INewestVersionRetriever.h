#pragma once

#include <string>

namespace quolt::mirova::core {

// Asks the release service once per retrieve() whether a release other than this one is the newest.
// Listeners are added, removed and called on the message thread.
class INewestVersionRetriever {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The service's whole response body; called at most once per check.
        virtual void newerVersionFound(const std::string& response) = 0;
    };

    virtual ~INewestVersionRetriever() = default;
    virtual void retrieve() = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

} // namespace quolt::mirova::core
