#pragma once

namespace quolt::mirova::core {

// Receives head rotations over OSC ("/ypr" with three float32 angles in degrees). Listeners are
// called on the message thread.
class IOscReceiver {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void headRotationChanged(float yaw, float pitch, float roll) = 0;
    };

    virtual ~IOscReceiver() = default;
    // Binds the port on all interfaces; false when the port cannot be bound (the receiver then
    // stays disconnected).
    virtual bool connect() = 0;
    virtual void setPort(unsigned long port) = 0;
    virtual unsigned long getPort() const = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

} // namespace quolt::mirova::core
