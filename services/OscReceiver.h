#pragma once

#include "core/Constants.h"
#include "core/IOscReceiver.h"
#include "core/ListenerList.h"

#include <juce_osc/juce_osc.h>

#include <memory>

namespace quolt::mirova {

// Head rotations from a tracker: "/ypr" with exactly three float32 arguments (yaw, pitch, roll in
// degrees). The socket is bound on all interfaces without port reuse, so a port held by another
// socket reports failure. Everything else (other addresses, types, counts, undecodable datagrams)
// is dropped. Listeners are called on the message thread.
class OscReceiver final : public core::IOscReceiver,
                          private juce::OSCReceiver::ListenerWithOSCAddress<juce::OSCReceiver::MessageLoopCallback> {
public:
    static constexpr unsigned long defaultPort = core::Constants::HeadTracking::defaultPort;
    static constexpr const char* address = "/ypr";

    OscReceiver();
    ~OscReceiver() override;

    bool connect() override;
    void setPort(unsigned long port) override;
    unsigned long getPort() const override;
    void addListener(Listener* listener) override;
    void removeListener(Listener* listener) override;

private:
    void oscMessageReceived(const juce::OSCMessage& message) override;

    unsigned long port = defaultPort;
    std::unique_ptr<juce::DatagramSocket> socket;
    juce::OSCReceiver receiver{"JUCE OSC server"};
    core::ListenerList<Listener> listeners;
};

} // namespace quolt::mirova
