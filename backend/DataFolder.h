#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace snortlock::backend {

// The server's data folder: the database file, the served files, the owner-only secrets, and
// the lock that one serving process holds.
class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);  // creates the folder (owner-only)
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Whether `root` is a data folder a server has used: one that holds the admin credential,
    // whichever store it names. A mistyped path is none.
    static bool IsDataFolder(const std::filesystem::path& root);

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path DatabaseFile() const { return root_ / "backend.sqlite"; }
    std::filesystem::path FilesDir() const { return root_ / "files"; }

    // The token-signing secret and the admin credential: read, or made at first use with
    // owner-only permissions. Throws when the file is readable by others.
    std::string Secret(const std::string& name) const;
    // Replaces the secret file by `secret` (owner-only), for a secret kept elsewhere.
    void KeepSecret(const std::string& name, const std::string& secret) const;

    // True when this process now owns the folder (no other server runs on it). `shared`: the
    // processes of a shared store serve the folder together, and keep any owner out.
    bool TryLock(bool shared = false);
    // The address of the server that owns the folder.
    void PublishAddress(const std::string& url) const;
    std::optional<std::string> PublishedAddress() const;

private:
    std::filesystem::path root_;
    int lockFd_ = -1;
};

}  // namespace snortlock::backend
