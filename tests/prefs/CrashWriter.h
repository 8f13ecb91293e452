#pragma once
#include <unistd.h>

#include <string>

// A writer program started on a store, reporting on a pipe what it committed, until killed.
struct CrashWriter {
    pid_t pid = -1;
    int reports = -1;  // the read end of the writer's stdout
};

inline CrashWriter StartCrashWriter(const char* program, const std::string& store) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(program, program, store.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    return {pid, fds[0]};
}
