#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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
    // A complete file exists at path: files are written under a temporary name, checked to be
    // whole clips and only then renamed, so neither a write in progress nor a partial download
    // is ever seen as cached.
    bool IsCached(const std::string& path) const;
    // The last write to path failed (full disk, unwritable folder, not a whole clip); cleared
    // by a new Save.
    bool HasFailed(const std::string& path) const;
    // Why the last write to path failed; empty when it did not.
    std::string FailureOf(const std::string& path) const;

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
    std::map<std::string, std::string> failed_;  // path -> why
};

// Writes content to path through a temporary file in the same folder and a rename; on failure
// nothing is left at path and the reason is returned. check, when given, vets the written
// temporary file before the rename (empty: fine, else why not).
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& content, std::string& error,
                         const std::function<std::string(const std::string& written)>& check = {});

}  // namespace com::Brackenlow::Snortlock
