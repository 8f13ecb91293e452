#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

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

// Starts the writer, kills it after a random pause and sets `reported` to the last count it
// reported (left as it is when none came). With `afterFirstReport` the kill waits for one report,
// so it lands among the writer's saves; without it, at any moment, also while it starts.
// Call under ASSERT_NO_FATAL_FAILURE: a writer that ended by itself fails the test.
inline void KillCrashWriterAtRandom(const char* program, const std::string& store, bool afterFirstReport,
                                    std::mt19937& random, int& reported) {
    std::uniform_int_distribution<int> pauseMicros(0, 6000);
    CrashWriter writer = StartCrashWriter(program, store);
    ASSERT_GT(writer.pid, 0);
    std::int32_t report = 0;
    if (afterFirstReport && read(writer.reports, &report, sizeof report) == sizeof report) reported = report;
    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros(random)));
    kill(writer.pid, SIGKILL);
    while (read(writer.reports, &report, sizeof report) == sizeof report) reported = report;
    close(writer.reports);
    int status = 0;
    waitpid(writer.pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed by itself, exit code " << WEXITSTATUS(status);
}
