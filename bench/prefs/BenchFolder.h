/*
 * Creates a uniquely named directory under the system's temporary path and deletes it with its
 * contents on destruction.
 */
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

// A fresh folder for a benchmark's store, removed afterwards.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "snortlock-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern itself; on failure path_ stays empty.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
