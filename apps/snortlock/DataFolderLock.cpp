/*
 * Takes an exclusive lock on snortlock.lock in the folder and holds it through the open
 * descriptor, which the destructor closes to give the lock up.
 */
#include "apps/snortlock/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string DataFolderLock::Take(const std::string& folder) {
    const std::string path = folder + "/snortlock.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::strerror(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? "another game is using it" : std::strerror(error);
    }
    fd_ = fd;
    return {};
}
