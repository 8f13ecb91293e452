#pragma once
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace snortlock::backend {

// httplib runs each connection on a task-queue thread for as long as the connection lives,
// and an event stream lives for hours: a fixed pool would starve new requests behind open
// streams. This pool adds a thread whenever none is idle, up to a limit.
class ConnectionPool : public httplib::TaskQueue {
public:
    explicit ConnectionPool(size_t maxThreads) : maxThreads_(maxThreads) {}
    ~ConnectionPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void Work();

    size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool shutdown_ = false;
};

}  // namespace snortlock::backend
