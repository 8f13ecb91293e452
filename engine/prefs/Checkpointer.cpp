#include "engine/prefs/Checkpointer.h"

#include <sqlite3.h>

namespace engine {
namespace {

constexpr std::chrono::milliseconds kPatience{2};

}  // namespace

Checkpointer::Checkpointer(std::string path, int pagesPerCheckpoint, int pageLimit)
    : path_(std::move(path)),
      pagesPerCheckpoint_(pagesPerCheckpoint),
      pageLimit_(pageLimit),
      thread_([this] { Run(); }) {}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Checkpointer::LogGrew(int pages) {
    logPages_ = pages;
    // A log that started over was checkpointed whole; one that keeps growing under a stream of
    // saves is copied once per pagesPerCheckpoint new pages, not after every commit.
    if (pages < requestedAt_) requestedAt_ = 0;
    if (pages - requestedAt_ < pagesPerCheckpoint_) return;
    requestedAt_ = pages;
    Request();
}

void Checkpointer::MakeRoom() {
    if (logPages_ < pageLimit_ / 2) return;
    // Past half the limit each save gives the checkpoint a few milliseconds, which it nearly
    // always needs no more than: a slow disk slows saves a little over many frames instead of
    // stalling one. Only a disk too slow even for that makes a save at the limit wait it out.
    if (logPages_ < pageLimit_)
        CatchUp(kPatience);
    else
        CatchUp(std::nullopt);
}

void Checkpointer::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    wake_.notify_one();
}

void Checkpointer::CatchUp(std::optional<std::chrono::milliseconds> patience) {
    std::unique_lock lock(mutex_);
    if (!connected_) return;
    // A pass already under way may have started before the last commit; the next one has not.
    const std::uint64_t target = passesBegun_ + 1;
    requested_ = true;
    wake_.notify_one();
    auto caughtUp = [&] { return passesEnded_ >= target || !connected_; };
    if (patience)
        passEnded_.wait_for(lock, *patience, caughtUp);
    else
        passEnded_.wait(lock, caughtUp);
}

void Checkpointer::Run() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 100);
        // A connection knows the file is in WAL mode only once it has read it.
        sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return requested_ || stopping_; });
            if (stopping_) break;
            requested_ = false;
            ++passesBegun_;
            lock.unlock();
            // Passive: never waits for or blocks a writer; what it cannot copy now is copied
            // at the next request.
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
            ++passesEnded_;
            passEnded_.notify_all();
        }
    }
    sqlite3_close_v2(db);
    std::lock_guard lock(mutex_);
    connected_ = false;
    passEnded_.notify_all();
}

}  // namespace engine
