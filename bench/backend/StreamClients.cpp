/*
 * Opens many sockets to a server on this machine, sends an event-stream GET on each, then waits on
 * one epoll set for a marker text to reach them. A stream's index ties everything together: it is
 * the payload of its epoll event and its place in fds_, buffers_ and answered_, so a stream the
 * server closes keeps its slot, marked -1. Once constructed, WaitAll can be called again and
 * again; each call uses up its own marker and leaves later text buffered for the next.
 */
#include "StreamClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace snortlock::backend::bench {

namespace {

const std::string kStatusLine = "HTTP/1.1 200 ";

}  // namespace

void StreamClients::RaiseDescriptorLimit(size_t descriptors) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Raising the hard limit needs privilege. If that fails, or the hard limit is already high
    // enough, the soft limit goes up to the whole hard limit, which may be more than was asked
    // for.
    if (limit.rlim_max < descriptors) {
        rlimit wanted{descriptors, descriptors};
        if (setrlimit(RLIMIT_NOFILE, &wanted) == 0) return;
    }
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

StreamClients::StreamClients(const std::string& url, const std::string& target, size_t count)
    : StreamClients(url, std::vector<std::string>(count, target)) {}

StreamClients::StreamClients(const std::string& url, const std::vector<std::string>& targets) {
    const size_t count = targets.size();
    RaiseDescriptorLimit(count + 1024);

    int port = std::stoi(url.substr(url.rfind(':') + 1));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    epoll_ = epoll_create1(0);
    for (size_t i = 0; i < count; ++i) {
        std::string request = "GET " + targets[i] + " HTTP/1.1\r\nHost: bench\r\nAccept: text/event-stream\r\n\r\n";
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed at stream " + std::to_string(i) + ": " + std::strerror(errno));
        if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            throw std::runtime_error("request failed");
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u32 = static_cast<uint32_t>(i);
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
        fds_.push_back(fd);
    }
    open_ = count;
    buffers_.resize(count);
    answered_.resize(count);
}

StreamClients::~StreamClients() {
    CloseAll();
    if (epoll_ >= 0) close(epoll_);
}

void StreamClients::CloseAll() {
    for (int fd : fds_)
        if (fd >= 0) close(fd);
    // With the vectors empty, the destructor's second call closes nothing twice, and a later
    // WaitAll returns an empty result.
    fds_.clear();
    buffers_.clear();
    answered_.clear();
    open_ = 0;
}

bool StreamClients::Read(size_t i) {
    char chunk[1 << 16];
    ssize_t n;
    do n = read(fds_[i], chunk, sizeof chunk);
    while (n < 0 && errno == EINTR);
    std::string& buffer = buffers_[i];
    if (n > 0) buffer.append(chunk, static_cast<size_t>(n));
    // A refused stream (a 503 at the server's cap) may be kept open for a while, and a closed
    // one stays readable: waiting on either would last until the deadline.
    bool refused = false;
    // The status is judged once, when 13 bytes have gathered, since the first read may end inside
    // the status line.
    if (!answered_[i] && buffer.size() >= kStatusLine.size()) {
        answered_[i] = true;
        refused = !buffer.starts_with(kStatusLine);
    }
    if (n > 0 && !refused) return true;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fds_[i], nullptr);
    close(fds_[i]);
    fds_[i] = -1;
    buffer.clear();
    --open_;
    return false;
}

std::vector<StreamClients::Clock::time_point> StreamClients::WaitAll(const std::string& marker,
                                                                     std::chrono::milliseconds timeout) {
    // max() doubles as "still waiting" in the loop below.
    std::vector<Clock::time_point> arrived(fds_.size(), Clock::time_point::max());
    size_t pending = open_;
    auto deadline = Clock::now() + timeout;
    std::vector<epoll_event> events(256);
    // What is already buffered may hold the marker.
    for (size_t i = 0; i < fds_.size(); ++i) {
        if (fds_[i] < 0) continue;
        auto at = buffers_[i].find(marker);
        if (at == std::string::npos) continue;
        arrived[i] = Clock::now();
        buffers_[i].erase(0, at + marker.size());
        --pending;
    }
    while (pending > 0 && Clock::now() < deadline) {
        // The 50 ms limit brings the loop back to check the deadline even when no stream has
        // anything to read.
        int ready = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 50);
        auto now = Clock::now();
        for (int e = 0; e < ready; ++e) {
            size_t i = events[e].data.u32;
            // A stream that already has its marker is still read, or the level-triggered epoll
            // would report it at once every time.
            bool waiting = arrived[i] == Clock::time_point::max();
            if (!Read(i)) {
                if (waiting) --pending;
                continue;
            }
            if (!waiting) continue;
            std::string& buffer = buffers_[i];
            auto at = buffer.find(marker);
            if (at != std::string::npos) {
                arrived[i] = now;
                buffer.erase(0, at + marker.size());
                --pending;
            } else if (buffer.size() > marker.size()) {
                // The tail kept is enough for a marker split over two reads: if 6 of its 10
                // characters came first, they are among the last 10.
                buffer.erase(0, buffer.size() - marker.size());
            }
        }
    }
    return arrived;
}

}  // namespace snortlock::backend::bench
