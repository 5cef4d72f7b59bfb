#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quolt::mirova::test {

// A one-thread HTTP server on 127.0.0.1 that answers every request with a fixed JSON body, or
// holds the connection without a word when the body is nullopt. It records each request.
class ReleaseServer {
public:
    explicit ReleaseServer(std::optional<std::string> body_) : body(std::move(body_))
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no local server socket";
        }
        port = ntohs(address.sin_port);
        thread = std::thread([this] { serve(); });
    }

    ~ReleaseServer()
    {
        stopping = true;
        thread.join();
        ::close(listener);
    }

    std::string url(const std::string& path = "/api/GetLatestRelease") const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    std::vector<std::string> requests() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

private:
    bool waitReadable(int fd) const
    {
        while (!stopping) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0) {
                return true;
            }
        }
        return false;
    }

    void serve()
    {
        while (waitReadable(listener)) {
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            std::string request;
            char buffer[2048];
            while (waitReadable(client)) {
                const auto n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
                const auto headerEnd = request.find("\r\n\r\n");
                if (headerEnd == std::string::npos) {
                    continue;
                }
                const auto field = juce::String(request).indexOfIgnoreCase("Content-Length: ");
                const std::size_t expected =
                    field < 0 ? 0 : std::stoul(request.substr(static_cast<std::size_t>(field) + 16));
                if (request.size() >= headerEnd + 4 + expected) {
                    break;
                }
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                received.push_back(request);
            }
            if (body) {
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                          std::to_string(body->size()) + "\r\nConnection: close\r\n\r\n" + *body;
                ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            } else {
                while (waitReadable(client)) {
                    if (::recv(client, buffer, sizeof buffer, 0) <= 0) {
                        break;
                    }
                }
            }
            ::close(client);
        }
    }

    const std::optional<std::string> body;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<std::string> received;
    std::thread thread;
};

} // namespace quolt::mirova::test
