#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "backend/Store.h"

namespace snortlock::backend {

// Follows a shared store's change log on a thread of its own: woken by the store's signal, or
// every so often without one, it has `catchUp` read on from the last change applied. When the
// store is lost it keeps trying, and reads on from where it was once it is back.
class ChangeFollower {
public:
    ChangeFollower(Store& store, std::function<void()> catchUp);
    ~ChangeFollower();
    ChangeFollower(const ChangeFollower&) = delete;
    ChangeFollower& operator=(const ChangeFollower&) = delete;

private:
    void Run();

    Store& store_;
    std::function<void()> catchUp_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace snortlock::backend
