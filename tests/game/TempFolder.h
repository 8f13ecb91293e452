/*
 * Names a scratch folder after the process id and a running counter, so test processes running
 * side by side do not share one.
 */
#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

// A fresh folder under the system temp folder, removed with the object.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        static std::atomic<int> counter{0};
        path = std::filesystem::temp_directory_path() /
               ("snortlock-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string Path(const std::string& name) const { return (path / name).string(); }
};
