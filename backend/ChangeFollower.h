#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "backend/Store.h"

namespace snortlock::backend {

// Follows what the other processes of a shared store change, on a thread of its own: woken by
// the store's signal it has the feed of each topic signalled read on from what it took last,
// and every so often without one, every feed. When the store is lost it keeps trying, and
// reads on from where it was once it is back.
class ChangeFollower {
public:
    // How this process takes in each topic's changes.
    using Feeds = std::map<Store::Topic, std::function<void()>>;

    ChangeFollower(Store& store, Feeds feeds);
    ~ChangeFollower();
    ChangeFollower(const ChangeFollower&) = delete;
    ChangeFollower& operator=(const ChangeFollower&) = delete;

private:
    void Run();
    void CatchUpAll();

    Store& store_;
    Feeds feeds_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace snortlock::backend
