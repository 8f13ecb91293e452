#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace snortlock::backend::testing {

// A socket to the server, for requests no well-behaved client would send. Reads give up after
// `readTimeoutSeconds`, so a server that never answers fails the test instead of hanging it.
class RawConnection {
public:
    explicit RawConnection(const std::string& url, int readTimeoutSeconds = 10) {
        int port = std::stoi(url.substr(url.rfind(':') + 1));
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{readTimeoutSeconds, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "connect";
    }
    ~RawConnection() { Close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void Send(const std::string& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // False once the server has closed the connection.
    bool TrySend(const std::string& bytes) {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until `text` shows up, the connection closes or a read times out.
    std::string ReadUntil(const std::string& text) {
        std::string received;
        char buffer[4096];
        ssize_t n;
        while (received.find(text) == std::string::npos && (n = read(fd_, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<size_t>(n));
        return received;
    }
    // Whatever arrives within `window` (less when the server closes the connection).
    std::string ReadFor(std::chrono::milliseconds window) {
        std::string received;
        char buffer[4096];
        auto deadline = std::chrono::steady_clock::now() + window;
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
            pollfd ready{fd_, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            if (poll(&ready, 1, static_cast<int>(left)) <= 0) break;
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<size_t>(n));
        }
        return received;
    }
    // Everything until the server closes the connection (or a read times out).
    std::string ReadAll() {
        std::string received;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<size_t>(n));
        return received;
    }
    // True when the server closed the connection (end of stream or reset) before the timeout,
    // discarding whatever it sent first.
    bool ClosedByServer() {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
        }
    }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

}  // namespace snortlock::backend::testing
