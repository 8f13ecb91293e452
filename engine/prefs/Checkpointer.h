#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// Copies committed frames of a store's write-ahead log into its database file on a thread of
// its own, with its own connection, so that the disk flushes a checkpoint needs never stall a
// save on the main thread. Checkpoints are crash-safe: a kill at any point loses nothing.
class Checkpointer {
public:
    // Checkpoints whenever a commit leaves the log at pagesPerCheckpoint pages or more.
    Checkpointer(std::string path, int pagesPerCheckpoint);
    ~Checkpointer();  // stops the thread, abandoning nothing: the log stays valid
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Told after each commit how many pages the log holds; cheap, callable under the store's
    // lock.
    void LogGrew(int pages);

private:
    void Run();

    const std::string path_;
    const int pagesPerCheckpoint_;
    int requestedAt_ = 0;  // the log's pages at the last request; only LogGrew's caller touches it
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
