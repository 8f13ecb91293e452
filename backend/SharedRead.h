#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace snortlock::backend {

// One read of something other processes change, shared by concurrent callers: each waits for a
// run that started after its call (so it sees all that was done before it called), and one
// runs at a time. A failed run throws to the caller that ran it; those waiting run again.
class SharedRead {
public:
    explicit SharedRead(std::function<void()> read) : read_(std::move(read)) {}
    void Run();

private:
    std::function<void()> read_;
    std::mutex mutex_;
    std::condition_variable done_;
    uint64_t started_ = 0;
    uint64_t finished_ = 0;  // the last run that finished without failing
    bool running_ = false;
};

}  // namespace snortlock::backend
