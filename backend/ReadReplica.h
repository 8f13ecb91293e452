#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/JsonTree.h"

namespace snortlock::backend {

// A second copy of the database tree that large reads are written from, so that rendering a
// whole table never holds up the writers of the tree itself. Committed writes reach it in
// order on a thread of its own; a read waits until every write committed before it arrived is
// in, so a client always reads its own writes.
class ReadReplica {
public:
    using Entries = std::vector<std::pair<DbPath, Json>>;

    explicit ReadReplica(const Json& root);
    ~ReadReplica();
    ReadReplica(const ReadReplica&) = delete;
    ReadReplica& operator=(const ReadReplica&) = delete;

    // Queues the entries of the write numbered `version`; called in commit order.
    void Apply(uint64_t version, Entries entries);
    // The wire form of the value at `path` (JsonTree::RenderText), once write `version` is in.
    std::string RenderText(const DbPath& path, uint64_t version);

private:
    void Run();

    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<std::pair<uint64_t, Entries>> pending_;
    bool stopping_ = false;

    std::shared_mutex treeMutex_;
    std::condition_variable_any caughtUp_;
    JsonTree tree_;
    uint64_t applied_ = 0;

    std::thread thread_;
};

}  // namespace snortlock::backend
