#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

inline std::string BuildDir() {
    const char* dir = std::getenv("SNORTLOCK_BINARY_DIR");
    return dir ? dir : ".";
}
inline std::string SourceDir() {
    const char* dir = std::getenv("SNORTLOCK_SOURCE_DIR");
    return dir ? dir : ".";
}
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program run in the background with its stderr in a file.
class Process {
public:
    Process(std::vector<std::string> args, const std::filesystem::path& errors) {
        pid_ = ::fork();
        if (pid_ == 0) {
            FILE* log = std::fopen(errors.c_str(), "w");
            if (log) ::dup2(::fileno(log), 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Process() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status, or -1 when it did not end within `seconds` (it is then killed).
    int Wait(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status.
inline int Run(std::vector<std::string> args, const std::filesystem::path& errors, double seconds = 60) {
    return Process(std::move(args), errors).Wait(seconds);
}

}  // namespace e2e
