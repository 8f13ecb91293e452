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
    // buffers) or the server has refused or closed it, or the timeout passes; returns each
    // stream's arrival time (max() if none).
    std::vector<Clock::time_point> WaitAll(const std::string& marker, std::chrono::milliseconds timeout);
    // Closes every stream at once, as devices leaving together.
    void CloseAll();

private:
    // Reads what stream i has; false when the server refused or closed it (it is then closed).
    bool Read(size_t i);

    int epoll_ = -1;
    std::vector<int> fds_;  // -1 once closed by the server
    size_t open_ = 0;
    std::vector<std::string> buffers_;
    std::vector<bool> answered_;  // its status line has been read
};

}  // namespace snortlock::backend::bench
