#include "backend/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "backend/Crypto.h"

namespace snortlock::backend {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    // Line ends are dropped so that a secret saved with a text editor still matches.
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Creates `file` owner-only with `text` in it; false when it exists already.
bool WriteNewFile(const fs::path& file, const std::string& text) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    written = fsync(fd) == 0 && written;
    close(fd);
    if (!written) {
        fs::remove(file);
        throw std::runtime_error("cannot write " + file.string());
    }
    return true;
}

}  // namespace

DataFolder::DataFolder(fs::path root) : root_(std::move(root)) {
    fs::create_directories(root_);
    // Applied to an existing folder too, so wider permissions on it are taken back.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(FilesDir());
}

bool DataFolder::IsDataFolder(const fs::path& root) {
    std::error_code error;
    return fs::is_regular_file(root / "admin-credential", error);
}

DataFolder::~DataFolder() {
    if (lockFd_ >= 0) close(lockFd_);
}

std::string DataFolder::Secret(const std::string& name) const {
    fs::path file = root_ / name;
    std::string made = Crypto::RandomToken(32);
    if (WriteNewFile(file, made)) return made;
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot read " + file.string());
    struct stat info {};
    if (fstat(fd, &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        close(fd);
        throw std::runtime_error(file.string() + " is readable by others; make it owner-only (chmod 600)");
    }
    std::string secret = ReadAll(fd);
    close(fd);
    if (secret.empty()) throw std::runtime_error(file.string() + " is empty");
    return secret;
}

void DataFolder::KeepSecret(const std::string& name, const std::string& secret) const {
    // Processes that share the folder each write their own before the rename.
    fs::path temporary = root_ / (name + "." + std::to_string(getpid()) + ".tmp");
    fs::remove(temporary);
    if (!WriteNewFile(temporary, secret)) throw std::runtime_error("cannot write " + temporary.string());
    fs::rename(temporary, root_ / name);
}

bool DataFolder::TryLock(bool shared) {
    if (lockFd_ >= 0) return true;
    int fd = open((root_ / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open the lock file in " + root_.string());
    if (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

void DataFolder::PublishAddress(const std::string& url) const {
    fs::path temporary = root_ / "server.url.tmp";
    std::ofstream(temporary) << url << "\n";
    // The rename replaces the old file in one step, so a reader finds the old address or the new
    // one, not a half-written line.
    fs::rename(temporary, root_ / "server.url");
}

std::optional<std::string> DataFolder::PublishedAddress() const {
    std::ifstream in(root_ / "server.url");
    std::string url;
    if (!std::getline(in, url) || url.empty()) return std::nullopt;
    return url;
}

}  // namespace snortlock::backend
