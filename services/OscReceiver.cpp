#include "services/OscReceiver.h"

#include <sys/socket.h>

namespace quolt::mirova {

namespace {

constexpr unsigned long highestPort = 65535;

} // namespace

OscReceiver::OscReceiver() { receiver.addListener(this, juce::OSCAddress(address)); }

OscReceiver::~OscReceiver()
{
    receiver.removeListener(this);
    receiver.disconnect();
}

bool OscReceiver::connect()
{
    receiver.disconnect();
    auto newSocket = std::make_unique<juce::DatagramSocket>(false);
    newSocket->setEnablePortReuse(false);
#ifdef SO_REUSEPORT
    const int off = 0;
    ::setsockopt(newSocket->getRawSocketHandle(), SOL_SOCKET, SO_REUSEPORT, &off, sizeof(off));
#endif
    // The receiver has stopped using the previous socket.
    socket = std::move(newSocket);
    // A port from a saved state may be out of range: it cannot be bound.
    if (port > highestPort || !socket->bindToPort(static_cast<int>(port))) {
        return false;
    }
    return receiver.connectToSocket(*socket);
}

void OscReceiver::setPort(unsigned long newPort) { port = newPort; }

unsigned long OscReceiver::getPort() const { return port; }

void OscReceiver::addListener(Listener* listener) { listeners.add(listener); }

void OscReceiver::removeListener(Listener* listener) { listeners.remove(listener); }

void OscReceiver::oscMessageReceived(const juce::OSCMessage& message)
{
    if (message.size() != 3) {
        return;
    }
    for (const auto& argument : message) {
        if (!argument.isFloat32()) {
            return;
        }
    }
    const float yaw = message[0].getFloat32();
    const float pitch = message[1].getFloat32();
    const float roll = message[2].getFloat32();
    listeners.call([&](Listener& l) { l.headRotationChanged(yaw, pitch, roll); });
}

} // namespace quolt::mirova
