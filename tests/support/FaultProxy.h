#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace snortlock::testsupport {

// An HTTP proxy on a free loopback port in front of one server, that fails chosen requests the
// ways a network does. Each request goes upstream on a connection of its own (the proxy asks
// for the connection to close after it), so every request of a client is seen and judged;
// event streams pass through untouched for as long as both ends keep them open.
class FaultProxy {
public:
    enum class Fault {
        None,
        DropRequest,  // the connection closes before the request reached the server
        CutAnswer,    // the server applies the request; its answer stops in the middle of the body
        Answer500,    // the proxy answers 500 itself; the server never sees the request
        HalfBody,     // the answer brings the first half of its body, its length saying that is all
    };
    struct Request {
        std::string method;
        std::string target;  // path and query, as sent
        std::string head;    // the whole request head
    };
    // Asked for every request, on the proxy's threads.
    using Rule = std::function<Fault(const Request&)>;

    // `whileLost` runs after the server acted on a failed request (or never saw it) and before
    // the client learns of the failure: the moment another writer gets in.
    FaultProxy(int upstreamPort, Rule rule, std::function<void()> whileLost = {})
        : upstreamPort_(upstreamPort), rule_(std::move(rule)), whileLost_(std::move(whileLost)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("FaultProxy: cannot listen on loopback");
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~FaultProxy() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        ::close(listener_);
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(mutex_);
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
            connections = std::move(connections_);
        }
        for (auto& connection : connections) connection.join();
    }
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // How many requests were failed on purpose so far.
    int Faults() const { return faults_; }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void Accept() {
        while (!stopping_) {
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (stopping_) return;
                continue;
            }
            std::lock_guard lock(mutex_);
            open_.push_back(client);
            connections_.emplace_back([this, client] {
                Serve(client);
                Forget(client);
            });
        }
    }

    void Forget(int fd) {
        std::lock_guard lock(mutex_);
        std::erase(open_, fd);
        ::close(fd);
    }

    static bool SendAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data += sent;
            size -= static_cast<size_t>(sent);
        }
        return true;
    }

    // Reads until the head is complete and the body of its Content-Length has arrived; false
    // when the peer closed first.
    static bool ReadMessage(int fd, std::string& bytes, size_t& headEnd, size_t& bodyLength) {
        char buffer[16384];
        for (;;) {
            headEnd = bytes.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                headEnd += 4;
                bodyLength = ContentLength(bytes.substr(0, headEnd));
                if (bytes.size() >= headEnd + bodyLength) return true;
            }
            ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return false;
            bytes.append(buffer, static_cast<size_t>(got));
        }
    }

    static size_t ContentLength(const std::string& head) {
        std::string lower;
        for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
    }

    // The head without its `name` header (lower case), with `line` as its last header.
    static std::string Replaced(const std::string& head, const std::string& name, const std::string& line) {
        std::string out;
        size_t start = 0;
        while (start < head.size()) {
            size_t end = head.find("\r\n", start);
            std::string header = head.substr(start, end - start);
            start = end + 2;
            if (header.empty()) break;
            std::string lower;
            for (char c : header) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.starts_with(name + ":")) continue;
            out += header + "\r\n";
        }
        return out + line + "\r\n\r\n";
    }
    // The head with "Connection: close", so the next request comes on a connection of its own.
    static std::string Closing(const std::string& head) { return Replaced(head, "connection", "Connection: close"); }

    void Serve(int client) {
        std::string bytes;
        size_t headEnd = 0, bodyLength = 0;
        if (!ReadMessage(client, bytes, headEnd, bodyLength)) return;
        Request request;
        request.head = bytes.substr(0, headEnd);
        size_t space = request.head.find(' ');
        request.method = request.head.substr(0, space);
        request.target = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
        Fault fault = rule_ ? rule_(request) : Fault::None;
        if (fault == Fault::DropRequest) return Lost();
        if (fault == Fault::Answer500) {
            Lost();
            const std::string answer =
                "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: 22\r\n"
                "Connection: close\r\n\r\n{\"error\":\"proxy said\"}";
            SendAll(client, answer.data(), answer.size());
            return;
        }

        int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(upstreamPort_);
        {
            std::lock_guard lock(mutex_);
            open_.push_back(upstream);
        }
        std::string forward = Closing(request.head) + bytes.substr(headEnd);
        if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            SendAll(upstream, forward.data(), forward.size())) {
            if (fault == Fault::CutAnswer || fault == Fault::HalfBody) {
                std::string answer;
                size_t answerHead = 0, answerBody = 0;
                if (ReadMessage(upstream, answer, answerHead, answerBody)) {
                    Lost();
                    if (fault == Fault::CutAnswer) {
                        SendAll(client, answer.data(), answerHead + answerBody / 2);
                    } else {
                        std::string half = Replaced(answer.substr(0, answerHead), "content-length",
                                                    "Content-Length: " + std::to_string(answerBody / 2)) +
                                           answer.substr(answerHead, answerBody / 2);
                        SendAll(client, half.data(), half.size());
                    }
                }
            } else {
                Pipe(client, upstream);
            }
        }
        Forget(upstream);
    }

    void Lost() {
        if (whileLost_) whileLost_();
        ++faults_;
    }

    // Copies both ways until either end closes.
    void Pipe(int client, int upstream) {
        char buffer[16384];
        pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        while (!stopping_) {
            if (::poll(fds, 2, 100) < 0) return;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t got = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (got <= 0 || !SendAll(fds[1 - i].fd, buffer, static_cast<size_t>(got))) return;
            }
        }
    }

    int upstreamPort_;
    Rule rule_;
    std::function<void()> whileLost_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> faults_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> connections_;
};

}  // namespace snortlock::testsupport
