/*
 * Replays queued writes into a private tree on one thread and renders text from that tree. Apply
 * only appends to the queue, so its caller never waits for a long render; Run takes the whole
 * queue, applies it under the exclusive lock and wakes the readers waiting for their version.
 */
#include "backend/ReadReplica.h"

namespace snortlock::backend {

ReadReplica::ReadReplica(const Json& root) {
    tree_.Set(DbPath(), root);
    thread_ = std::thread([this] { Run(); });
}

ReadReplica::~ReadReplica() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

void ReadReplica::Apply(uint64_t version, Entries entries) {
    {
        std::lock_guard lock(queueMutex_);
        pending_.emplace_back(version, std::move(entries));
    }
    queued_.notify_one();
}

void ReadReplica::Run() {
    for (;;) {
        std::deque<std::pair<uint64_t, Entries>> batch;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            batch.swap(pending_);
        }
        {
            // What queued up during a long read goes in at once.
            std::unique_lock lock(treeMutex_);
            for (const auto& [version, entries] : batch)
                for (const auto& [at, value] : entries) tree_.Set(at, value);
            // The batch holds at least one write here, and the last has the highest version
            // because Apply is called in commit order.
            applied_ = batch.back().first;
        }
        caughtUp_.notify_all();
    }
}

std::string ReadReplica::RenderText(const DbPath& path, uint64_t version) {
    std::shared_lock lock(treeMutex_);
    // Waiting releases the shared lock, without which Run could never get the exclusive one.
    caughtUp_.wait(lock, [&] { return applied_ >= version; });
    const Json* node = tree_.Find(path);
    return node ? JsonTree::RenderText(*node) : "null";
}

}  // namespace snortlock::backend
