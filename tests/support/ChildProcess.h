#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace snortlock::testsupport {

// The folders ctest names for every test; "." when run by hand from the build folder.
inline std::string BuildDir() {
    const char* dir = std::getenv("SNORTLOCK_BINARY_DIR");
    return dir ? dir : ".";
}
inline std::string SourceDir() {
    const char* dir = std::getenv("SNORTLOCK_SOURCE_DIR");
    return dir ? dir : ".";
}
// The build folder's assets: the source's and the generated ones.
inline std::string AssetsDir() {
    const char* dir = std::getenv("SNORTLOCK_ASSETS_DIR");
    return dir ? dir : "assets";
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

struct ChildStreams {
    bool captureStdout = false;        // read it with ReadLine / ReadAll
    std::filesystem::path stderrFile;  // truncated; empty leaves stderr as the test's
};

// A program a test runs, started from an argument vector (never a shell) and killed with the
// test: by the destructor, or by the kernel when the test process dies first.
class ChildProcess {
public:
    using Streams = ChildStreams;

    explicit ChildProcess(std::vector<std::string> args, const Streams& streams = {}) {
        // Everything that allocates happens before fork: the test may have other threads.
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int out[2] = {-1, -1};
        if (streams.captureStdout && ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        int errors = -1;
        if (!streams.stderrFile.empty()) {
            errors = ::open(streams.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (errors < 0) throw std::runtime_error("cannot write " + streams.stderrFile.string());
        }
        pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            if (out[1] >= 0) ::dup2(out[1], STDOUT_FILENO);
            if (errors >= 0) ::dup2(errors, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (errors >= 0) ::close(errors);
        if (out[1] >= 0) ::close(out[1]);
        out_ = out[0];
        if (pid_ < 0) {
            if (out_ >= 0) ::close(out_);
            throw std::runtime_error("fork failed");
        }
    }
    ~ChildProcess() {
        Stop(SIGKILL);
        if (out_ >= 0) ::close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // The next line of its stdout, without the newline; what there is when it closes its
    // stdout or `timeout` passes first.
    std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return std::exchange(pending_, {});
        }
    }
    // The rest of its stdout, until it closes it.
    std::string ReadAll() {
        while (ReadSome(-1)) {
        }
        return std::exchange(pending_, {});
    }

    // Sends `signal` and waits; the exit status (128 + the signal when killed by it), or -1
    // when it has already been waited for.
    int Stop(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        return Reap();
    }
    // The exit status, or -1 when it has not ended within `seconds` (it keeps running).
    int Wait(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return ExitStatus(status);
            }
            if (std::chrono::steady_clock::now() >= until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    int Wait() { return pid_ > 0 ? Reap() : -1; }

private:
    int Reap() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return ExitStatus(status);
    }
    bool ReadSome(int timeoutMs) {
        if (out_ < 0) return false;
        pollfd ready{out_, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

}  // namespace snortlock::testsupport
