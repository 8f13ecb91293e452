#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace snortlock::backend::testing {

// The server's database file opened beside the server, to plant what an older server left
// behind or to look at what the store holds.
class StoreFile {
public:
    explicit StoreFile(const std::filesystem::path& dataDir);
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // Runs one statement with its parameters bound as text.
    void Run(const std::string& sql, const std::vector<std::string>& params = {});
    // The first column of the first row, as text ("" when there is no row).
    std::string Value(const std::string& sql, const std::vector<std::string>& params = {});

private:
    sqlite3* db_ = nullptr;
};

}  // namespace snortlock::backend::testing
