#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace snortlock::backend::bench {

// Many event-stream connections read by one epoll loop, as many devices would hold them.
class StreamClients {
public:
    using Clock = std::chrono::steady_clock;

    // Lets this process and the server it starts hold `descriptors` open files (the hard limit
    // too, which takes root; otherwise as many as the hard limit allows).
    static void RaiseDescriptorLimit(size_t descriptors);

    // Opens `count` streams of `target` (a request path with its query).
    StreamClients(const std::string& url, const std::string& target, size_t count);
    // Opens one stream of each target.
    StreamClients(const std::string& url, const std::vector<std::string>& targets);
    ~StreamClients();

    // Reads until every stream's received text contains `marker` (then drops it from their
    // buffers) or the timeout passes; returns each stream's arrival time (max() if none).
    std::vector<Clock::time_point> WaitAll(const std::string& marker, std::chrono::milliseconds timeout);
    size_t Count() const { return fds_.size(); }
    // Closes every stream at once, as devices leaving together.
    void CloseAll();

private:
    int epoll_ = -1;
    std::vector<int> fds_;
    std::vector<std::string> buffers_;
};

}  // namespace snortlock::backend::bench
