#include "services/UdpReceiver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace quolt::mirova {

namespace {

constexpr unsigned long highestPort = 65535;

std::string portName(unsigned long port) { return "UDP port " + std::to_string(port); }

std::string bindError(unsigned long port, int error)
{
    switch (error) {
    case EADDRINUSE: return portName(port) + " is in use by another program or instance";
    case EACCES: return portName(port) + " needs administrator rights";
    default: return portName(port) + " cannot be opened: " + std::strerror(error);
    }
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

UdpReceiver::UdpReceiver(Handler handler_) : handler(std::move(handler_)) {}

UdpReceiver::~UdpReceiver() { unbind(); }

std::string UdpReceiver::bind(unsigned long port)
{
    unbind();
    // A port from a saved state or the preferences may be out of range.
    if (port == 0 || port > highestPort)
        return portName(port) + " is not a valid port";
    socketFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return portName(port) + " cannot be opened: " + std::strerror(errno);
    const int off = 0;
    ::setsockopt(socketFd, SOL_SOCKET, SO_REUSEADDR, &off, sizeof off);
#ifdef SO_REUSEPORT
    ::setsockopt(socketFd, SOL_SOCKET, SO_REUSEPORT, &off, sizeof off);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::pipe2(wakeFds, O_CLOEXEC) != 0) {
        const int error = errno;
        closeFd(socketFd);
        closeFd(wakeFds[0]);
        closeFd(wakeFds[1]);
        return bindError(port, error);
    }
    reader = std::thread([this] { read(); });
    return {};
}

void UdpReceiver::unbind()
{
    if (reader.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const auto written = ::write(wakeFds[1], &stop, 1);
        reader.join();
    }
    closeFd(socketFd);
    closeFd(wakeFds[0]);
    closeFd(wakeFds[1]);
}

void UdpReceiver::read()
{
    std::array<std::uint8_t, maximumDatagram + 1> buffer;
    std::array<pollfd, 2> fds{pollfd{socketFd, POLLIN, 0}, pollfd{wakeFds[0], POLLIN, 0}};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const auto size = ::recv(socketFd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (size > 0 && static_cast<std::size_t>(size) <= maximumDatagram)
            handler(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(size)));
    }
}

} // namespace quolt::mirova
