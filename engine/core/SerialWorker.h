#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace engine {

// One thread of its own that runs the jobs handed to it one after another, in the order given.
// Its thread starts with the first job; the destructor runs what is still queued and joins.
class SerialWorker {
public:
    SerialWorker() = default;
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues `job`; the future is ready once it has run.
    std::future<void> Post(std::function<void()> job);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> jobs_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace engine
