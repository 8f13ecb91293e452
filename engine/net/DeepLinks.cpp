/*
 * Passes links between processes over a Unix stream socket and raises them as events. A later
 * start connects and sends one line; the listening instance reads it on its own thread, and Raise
 * checks it and posts Deliver to the main thread. Deliver raises the event, or keeps the link in
 * g_pending until Subscribe empties that list. The stop pipe exists to wake the accepting thread
 * when the object is destroyed.
 */
#include "engine/net/DeepLinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine::net {
namespace {

constexpr std::size_t kMaxLink = 4096;

std::mutex g_pendingMutex;
std::vector<std::string> g_pending;

bool Address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too: with a 108-byte sun_path, 107 characters are the most
    // that pass.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string SocketPath(const std::string& dataFolder) { return dataFolder + "/deeplink.sock"; }

void Deliver(const std::string& link) {
    if (DeepLinks::DeepLinkReceived.Count() == 0) {
        std::lock_guard lock(g_pendingMutex);
        g_pending.push_back(link);
        return;
    }
    DeepLinks::DeepLinkReceived.Raise({link});
}

}  // namespace

std::uint64_t DeepLinks::Subscribe(std::function<void(const DeepLinkEventArgs&)> handler) {
    auto id = DeepLinkReceived.Subscribe(std::move(handler));
    std::vector<std::string> waiting;
    {
        // Swapping empties the list under the lock, so each waiting link is posted once and a
        // later subscriber does not get it again.
        std::lock_guard lock(g_pendingMutex);
        waiting.swap(g_pending);
    }
    for (auto& link : waiting) MainThread::Post([link] { DeepLinkReceived.Raise({link}); });
    return id;
}

std::optional<std::string> DeepLinks::FromCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // The first match wins; a "--deep-link" with no argument after it is passed over.
        if (arg == "--deep-link" && i + 1 < argc) return std::string(argv[i + 1]);
        if (arg.starts_with("--deep-link=")) return arg.substr(12);
    }
    return std::nullopt;
}

bool DeepLinks::IsAcceptable(const std::string& link) {
    if (link.empty() || link.size() > kMaxLink) return false;
    auto scheme = link.find("://");
    if (scheme == std::string::npos || scheme == 0) return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up pass instead of comparing as negative and below
    // 0x20.
    for (unsigned char c : link)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

void DeepLinks::Raise(const std::string& link) {
    if (!IsAcceptable(link)) {
        Log::Warning("DeepLinks -> ignored a link that is not a plain URL");
        return;
    }
    MainThread::Post([link] { Deliver(link); });
}

bool DeepLinks::SendToRunningInstance(const std::string& dataFolder, const std::string& link) {
    sockaddr_un address;
    if (!IsAcceptable(link) || !Address(SocketPath(dataFolder), address)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The newline marks the end of the link; IsAcceptable has ruled out one inside it.
        std::string line = link + "\n";
        // MSG_NOSIGNAL turns a listener that has gone away into a failed send rather than a
        // SIGPIPE that would end the process.
        sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    }
    ::close(fd);
    return sent;
}

DeepLinks::DeepLinks(std::string dataFolder) : socketPath_(SocketPath(dataFolder)) {}

DeepLinks::~DeepLinks() {
    // The byte wakes the thread from its poll, and the join comes before the descriptors are
    // closed because the thread still uses them.
    if (thread_.joinable()) {
        char stop = 1;
        [[maybe_unused]] auto n = ::write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listenFd_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0) ::close(fd);
    // Only the instance that managed to listen removes the socket file; one whose Listen found
    // another instance leaves that one's file alone.
    if (listenFd_ >= 0) ::unlink(socketPath_.c_str());
}

std::string DeepLinks::Listen() {
    sockaddr_un address;
    if (!Address(socketPath_, address)) return "the socket path is too long: " + socketPath_;
    // A socket left by a crashed instance answers nobody: take its place.
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The probe sends nothing, so a live listener reads an empty link from it and raises no event.
    bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) ::close(probe);
    if (live) return "another instance is listening on " + socketPath_;
    ::unlink(socketPath_.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return "cannot make a socket";
    // bind creates the file with 0777 less this mask, that is 0600, so the mask must be set before
    // it.
    mode_t old = ::umask(0177);
    int bound = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(listenFd_, 8) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return "cannot listen on " + socketPath_ + ": " + std::strerror(errno);
    }
    // Started last, as the thread reads listenFd_ and stopPipe_ without a lock.
    thread_ = std::thread([this] { Accepting(); });
    return {};
}

void DeepLinks::Accepting() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before accepting, so a stop request wins over a waiting client.
        if (fds[1].revents) return;
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ucred peer{};
        socklen_t length = sizeof peer;
        // Only this user's own processes may hand us links.
        bool trusted = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
        std::string link;
        char buffer[512];
        // The limit is inclusive so that a link of exactly 4096 bytes still gets its newline read;
        // a longer one ends the loop and is refused by Raise.
        while (trusted && link.size() <= kMaxLink) {
            pollfd in{client, POLLIN, 0};
            // Each wait lasts at most a second, so a silent client cannot hold up the others for
            // good.
            if (::poll(&in, 1, 1000) <= 0) break;
            ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            link.append(buffer, static_cast<std::size_t>(n));
            if (link.find('\n') != std::string::npos) break;
        }
        ::close(client);
        // Anything after the first newline is dropped; a link whose sender closed without one is
        // used as it stands.
        if (auto end = link.find('\n'); end != std::string::npos) link.resize(end);
        if (trusted && !link.empty()) Raise(link);
    }
}

}  // namespace engine::net
