#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Assets/_Content/__Scripts/Singleton.h"
#include "engine/routines/Routine.h"

namespace com::Brackenlow::Snortlock {

// Writes downloaded clip files to disk off the main thread, one worker thread per file.
class SaveManager : public Singleton<SaveManager> {
public:
    struct SaveFile {
        std::string path;
        std::vector<std::uint8_t> content;
    };

    ~SaveManager() override;

    // Queues a whole-file write; returns at once.
    void Save(std::string path, std::vector<std::uint8_t> content);
    // A complete file exists at path: files are written under a temporary name and renamed,
    // so a write in progress is never seen as cached.
    bool IsCached(const std::string& path) const;
    // The last write to path failed (full disk, unwritable folder); cleared by a new Save.
    bool HasFailed(const std::string& path) const;

    std::deque<SaveFile> saveQueue;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Worker {
        std::string path;
        std::thread thread;
        std::shared_ptr<std::atomic<int>> state;  // 0 writing, 1 written, 2 failed
        std::shared_ptr<std::string> error;
    };

    engine::Routine SavingContent();
    void ReapWorkers(bool wait);

    std::vector<Worker> workers_;
    std::set<std::string> failed_;
};

// Writes content to path through a temporary file in the same folder and a rename; on failure
// nothing is left at path and the reason is returned.
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& content, std::string& error);

}  // namespace com::Brackenlow::Snortlock
