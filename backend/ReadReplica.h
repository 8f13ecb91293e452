#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/JsonTree.h"

namespace snortlock::backend {

// A second copy of the database tree that large reads and the log's compaction work from, so
// that whole-tree work never holds up the writers of the tree itself. Committed writes reach
// it in order on a thread of its own; a read waits until every write committed before it
// arrived is in, so a client always reads its own writes.
class ReadReplica {
public:
    using Entries = std::vector<std::pair<DbPath, Json>>;

    explicit ReadReplica(const Json& root);
    ~ReadReplica();
    ReadReplica(const ReadReplica&) = delete;
    ReadReplica& operator=(const ReadReplica&) = delete;

    // Queues the entries of the write numbered `version`, logged up to position `lastSeq` (0:
    // it logged nothing); called in commit order.
    void Apply(uint64_t version, Entries entries, int64_t lastSeq);
    // The wire form of the value at `path` (JsonTree::RenderText), once write `version` is in.
    std::string RenderText(const DbPath& path, uint64_t version);
    // Runs `use` on the whole tree once write `version` is in, with the log position the tree
    // holds every write up to; writes go on meanwhile and reach the copy after.
    void Inspect(uint64_t version, const std::function<void(const Json& root, int64_t lastSeq)>& use);

private:
    void Run();

    std::mutex queueMutex_;
    std::condition_variable queued_;
    struct Write {
        uint64_t version;
        Entries entries;
        int64_t lastSeq;
    };
    std::deque<Write> pending_;
    bool stopping_ = false;

    std::shared_mutex treeMutex_;
    std::condition_variable_any caughtUp_;
    JsonTree tree_;
    uint64_t applied_ = 0;
    int64_t appliedSeq_ = 0;

    std::thread thread_;
};

}  // namespace snortlock::backend
