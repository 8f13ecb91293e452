/*
 * Writes queued files on worker threads and remembers which paths failed. Save puts content in the
 * queue; the routine begun in Start collects finished workers each frame and starts at most one
 * new one. The queue, worker list and failure map are not touched by the workers, which share only
 * their file, state and error text.
 */
#include "Assets/_Content/__Scripts/SaveManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Mp4Check.h"
#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(SaveManager);

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& content, std::string& error,
                         const std::function<std::string(const std::string& written)>& check) {
    error.clear();
    // Beside the target, so the rename stays within one directory; process and thread in the name
    // keep two writers of the same path apart.
    const std::string temp = path + ".part-" + std::to_string(::getpid()) + "-" +
                             std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    // A write may take only part: if 600 of 1000 bytes go out, the next turn sends 400 from offset
    // 600. An interrupted call is simply repeated.
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "short write";
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // Closing can report a write error that came late, so it counts as a failed save.
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Checked before the rename, so rejected content never appears under the final path and a file
    // already there is kept.
    if (check) error = check(temp);
    if (!error.empty() || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (error.empty()) error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// A std::thread destroyed while joinable ends the program. After OnDestroy the list is already
// empty and this does nothing.
SaveManager::~SaveManager() { ReapWorkers(true); }

void SaveManager::Start() { StartCoroutine(SavingContent()); }

void SaveManager::OnDestroy() {
    ReapWorkers(true);
    Singleton<SaveManager>::OnDestroy();
}

void SaveManager::Save(std::string path, std::vector<std::uint8_t> content) {
    // Forgets an earlier failure, so HasFailed speaks of the new attempt.
    failed_.erase(path);
    saveQueue.push_back({std::move(path), std::move(content)});
}

bool SaveManager::IsCached(const std::string& path) const {
    std::error_code ec;
    // The error code overload does not throw; a path that cannot be examined reads as not cached.
    return std::filesystem::is_regular_file(path, ec);
}

bool SaveManager::HasFailed(const std::string& path) const { return failed_.contains(path); }

std::string SaveManager::FailureOf(const std::string& path) const {
    auto it = failed_.find(path);
    return it == failed_.end() ? std::string() : it->second;
}

engine::Routine SaveManager::SavingContent() {
    for (;;) {
        ReapWorkers(false);
        if (!saveQueue.empty()) {
            auto file = std::make_shared<SaveFile>(std::move(saveQueue.front()));
            saveQueue.pop_front();
            Worker worker{file->path, {}, std::make_shared<std::atomic<int>>(0), std::make_shared<std::string>()};
            // Captures shared pointers and not the Worker, which is moved into the list while the
            // thread may be running.
            worker.thread = std::thread([file, state = worker.state, error = worker.error] {
                auto whole = [](const std::string& written) {
                    std::string why = engine::Mp4Check::File(written);
                    return why.empty() ? why : "not a whole MP4 file: " + why;
                };
                // Stored last: 0 is running, 1 saved, 2 failed, so a state other than 0 means the
                // error text is complete.
                state->store(WriteFileAtomically(file->path, file->content, *error, whole) ? 1 : 2);
            });
            workers_.push_back(std::move(worker));
        }
        co_await engine::NextFrame();
    }
}

// With wait false, running workers are passed over and the frame is not held up; with true, each
// one is joined.
void SaveManager::ReapWorkers(bool wait) {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (!wait && it->state->load() == 0) {
            ++it;
            continue;
        }
        it->thread.join();
        if (it->state->load() == 2) {
            engine::Log::Error(engine::Format("SaveManager -> Saving file {0} Failure | {1}", it->path, *it->error));
            failed_[it->path] = *it->error;
        }
        it = workers_.erase(it);
    }
}

}  // namespace com::Brackenlow::Snortlock
