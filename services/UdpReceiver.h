#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>

namespace quolt::mirova {

// One UDP port on all IPv4 interfaces and a thread that reads it. The port is bound without
// address or port reuse, so a port that another socket holds (another program, another instance)
// fails to bind, with the system's reason. Datagrams reach the handler on the reading thread.
class UdpReceiver {
public:
    static constexpr std::size_t maximumDatagram = 2048;  // longer ones are dropped

    using Handler = std::function<void(std::span<const std::uint8_t> datagram)>;

    explicit UdpReceiver(Handler handler);
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    // Unbinds, then binds the port and starts reading. Empty on success, else why it failed
    // ("UDP port 7001 is in use by another program or instance").
    std::string bind(unsigned long port);
    // Stops reading and closes the port; the handler is not called after this returns.
    void unbind();
    bool isBound() const { return socketFd >= 0; }

private:
    void read();

    Handler handler;
    int socketFd = -1;
    int wakeFds[2] = {-1, -1};
    std::thread reader;
};

} // namespace quolt::mirova
