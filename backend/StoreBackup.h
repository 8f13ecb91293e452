#pragma once
#include <filesystem>

namespace snortlock::backend {

// A consistent copy of a data folder's SQLite store, taken with SQLite's online backup while a
// server may be writing, and its way back. The served files (files/) and the secrets are not
// in it; a PostgreSQL store is saved with pg_dump.
class StoreBackup {
public:
    // Writes the copy to `file` (through a temporary name, so a half copy is never left there).
    static void Save(const std::filesystem::path& dataDir, const std::filesystem::path& file);
    // Replaces the store of `dataDir` (made when missing) by the copy in `file`, after checking
    // that it is whole. Refused while a server holds the folder.
    static void Restore(const std::filesystem::path& file, const std::filesystem::path& dataDir);
};

}  // namespace snortlock::backend
