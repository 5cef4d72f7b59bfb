#pragma once

namespace quolt::mirova::core {

// The OSC input's UDP port. What arrives on it goes to the head tracker (HeadTracker.h).
class IOscReceiver {
public:
    virtual ~IOscReceiver() = default;
    // Binds the port on all interfaces (when OSC is on); false when the port cannot be bound.
    virtual bool connect() = 0;
    virtual void setPort(unsigned long port) = 0;
    virtual unsigned long getPort() const = 0;
};

} // namespace quolt::mirova::core
