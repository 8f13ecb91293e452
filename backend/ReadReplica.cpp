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

void ReadReplica::Apply(uint64_t version, Entries entries, int64_t lastSeq) {
    {
        std::lock_guard lock(queueMutex_);
        pending_.push_back({version, std::move(entries), lastSeq});
    }
    queued_.notify_one();
}

void ReadReplica::Run() {
    for (;;) {
        std::deque<Write> batch;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) return;
            batch.swap(pending_);
        }
        {
            // What queued up during a long read goes in at once.
            std::unique_lock lock(treeMutex_);
            for (const auto& write : batch) {
                for (const auto& [at, value] : write.entries) tree_.Set(at, value);
                if (write.lastSeq > 0) appliedSeq_ = write.lastSeq;
            }
            applied_ = batch.back().version;
        }
        caughtUp_.notify_all();
    }
}

void ReadReplica::Inspect(uint64_t version, const std::function<void(const Json& root, int64_t lastSeq)>& use) {
    std::shared_lock lock(treeMutex_);
    caughtUp_.wait(lock, [&] { return applied_ >= version; });
    use(tree_.Root(), appliedSeq_);
}

std::string ReadReplica::RenderText(const DbPath& path, uint64_t version) {
    std::shared_lock lock(treeMutex_);
    caughtUp_.wait(lock, [&] { return applied_ >= version; });
    const Json* node = tree_.Find(path);
    return node ? JsonTree::RenderText(*node) : "null";
}

}  // namespace snortlock::backend
