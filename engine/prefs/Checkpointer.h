#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace engine {

// Copies committed frames of a store's write-ahead log into its database file on a thread of
// its own, with its own connection, so that the disk flushes a checkpoint needs never stall a
// save on the main thread. Checkpoints are crash-safe: a kill at any point loses nothing.
class Checkpointer {
public:
    // Checkpoints whenever a commit leaves pagesPerCheckpoint more pages in the log than the
    // last request did; MakeRoom keeps the log below pageLimit pages.
    Checkpointer(std::string path, int pagesPerCheckpoint, int pageLimit);
    ~Checkpointer();  // stops the thread, abandoning nothing: the log stays valid
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Told after each commit how many pages the log holds; cheap, callable under the store's
    // lock.
    void LogGrew(int pages);
    // Called before each commit, so that the log never exceeds pageLimit pages plus one commit:
    // saves back to back never give the background checkpoint a moment in which the whole log
    // is copied, and SQLite starts a log over only then. A log past half the limit is given a
    // few milliseconds to be checkpointed whole before the commit goes on; a log at the limit
    // as long as that takes.
    void MakeRoom();

private:
    void Request();
    // Waits until a checkpoint that began after this call has ended, or patience has passed;
    // returns at once when the thread has no connection.
    void CatchUp(std::optional<std::chrono::milliseconds> patience);
    void Run();

    const std::string path_;
    const int pagesPerCheckpoint_;
    const int pageLimit_;
    // Touched only by the store's thread, under the store's lock.
    int requestedAt_ = 0;
    int logPages_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable passEnded_;
    bool requested_ = false;
    bool stopping_ = false;
    bool connected_ = true;
    std::uint64_t passesBegun_ = 0;
    std::uint64_t passesEnded_ = 0;
    std::thread thread_;
};

}  // namespace engine
