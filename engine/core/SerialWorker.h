#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace engine {

// Runs the jobs handed to it one after another, in the order given, on a thread of its own that
// lasts while there are jobs: an idle worker holds no thread, so what a job leaves in its
// thread's keys is released when the queue runs dry, not at the process's exit after the
// libraries owning those keys have gone. The destructor waits for what is still queued.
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
    bool running_ = false;  // thread_ is taking jobs
    std::thread thread_;
};

}  // namespace engine
