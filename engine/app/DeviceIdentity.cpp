/*
 * Reads the installation's identifier from its file, or makes one and stores it there. Get tries
 * the file first, then the value remembered for that path, and draws a new one only when both are
 * missing; Store returns the identifier that ended up in use. A file that cannot be written is
 * logged, and Get still returns an identifier that holds for the run.
 */
#include "engine/app/DeviceIdentity.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>

#include "engine/app/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::size_t kDigits = 16;

bool IsIdentifier(const std::string& text) {
    return text.size() == kDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string ReadIdentifier(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    // A missing file leaves text empty, so it gives the same empty result as a damaged one.
    return IsIdentifier(text) ? text : std::string();
}

std::string NewIdentifier() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (std::size_t i = 0; i < kDigits; ++i) id.push_back("0123456789abcdef"[digit(device)]);
    return id;
}

// Written under a name of its own and then linked into place, so two processes that start at
// once agree on the first one written and a reader never sees half a file.
std::string Store(const std::string& path, const std::string& id, bool replace, std::string& error) {
    // The process id keeps two processes off each other's temporary file; within one process the
    // mutex in Get does that.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return id;
    }
    const std::string line = id + "\n";
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // Flushed before the file gets its final name, so that name does not point at unsaved content.
    // The calls stand left of && so that they run even after an earlier step failed.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    std::string result = id;
    if (!written) {
        error = std::strerror(errno);
    } else if (replace) {
        // rename replaces the damaged file in one step, while link refuses to overwrite, which
        // lets the first process win.
        if (::rename(temporary.c_str(), path.c_str()) != 0) error = std::strerror(errno);
    } else if (::link(temporary.c_str(), path.c_str()) != 0) {
        // Another process stored its identifier first, so that one is taken over; if it does not
        // read as valid, the caller's own is used.
        if (errno == EEXIST)
            result = ReadIdentifier(path);
        else
            error = std::strerror(errno);
        if (result.empty()) result = id;
    }
    ::unlink(temporary.c_str());
    return result;
}

}  // namespace

std::string DeviceIdentity::FilePath() { return Application::persistentDataPath() + "/device-id"; }

std::string DeviceIdentity::Get() {
    // The identifier of a run holds for all of it, even when its file is lost or damaged.
    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    std::lock_guard lock(mutex);
    const std::string path = FilePath();
    std::string id = ReadIdentifier(path);
    // A valid file wins over the remembered value and refreshes it.
    if (!id.empty()) return known[path] = id;

    // The file exists but did not read as an identifier, so Store must replace it; a link would
    // fail with EEXIST.
    const bool damaged = ::access(path.c_str(), F_OK) == 0;
    if (damaged) Log::Warning("DeviceIdentity -> The stored identifier is damaged; it is written again: " + path);
    auto it = known.find(path);
    std::string error;
    id = Store(path, it != known.end() ? it->second : NewIdentifier(), damaged, error);
    if (!error.empty()) Log::Error("DeviceIdentity -> The identifier could not be kept in " + path + ": " + error);
    return known[path] = id;
}

}  // namespace engine
