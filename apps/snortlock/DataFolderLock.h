#pragma once
#include <string>

// Keeps a second game off the data folder for as long as this one runs: two games on one folder
// would each save the player's count over the other's. The lock is the kernel's (flock on a file
// in the folder), so it ends with the process however it ends.
class DataFolderLock {
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Empty when the folder is now ours; otherwise why not (another game holds it, or the error).
    std::string Take(const std::string& folder);

private:
    int fd_ = -1;
};
