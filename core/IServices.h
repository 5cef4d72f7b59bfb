#pragma once

namespace quolt::mirova::core {

// Owners hold presenters and synchronizers through these; both are connected for exactly their
// lifetime.
class IPresenter {
public:
    virtual ~IPresenter() = default;
};

class ISynchronizer {
public:
    virtual ~ISynchronizer() = default;
};

// One-shot timer: run() (re)starts the count, the action fires once after the delay unless
// cancelled. Message thread only.
class IDelayedAction {
public:
    virtual ~IDelayedAction() = default;
    virtual void run() = 0;
    virtual bool isRunning() const = 0;
    virtual void cancel() = 0;
};

} // namespace quolt::mirova::core
