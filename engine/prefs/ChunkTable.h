#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/prefs/SqliteStatement.h"

namespace engine {

// The rows in which the preference store keeps a large string value, cut into pieces of a fixed
// size. A save rewrites only the pieces that differ from what the file holds, so a value that
// grows a little on every save (the category stats, once per clip the catalogue reports) writes
// a page or two, not all of its pages. Used by the store under its lock, inside its
// transactions.
class ChunkTable {
public:
    static constexpr const char* kSchema =
        "CREATE TABLE IF NOT EXISTS chunks(key BLOB NOT NULL, seq INTEGER NOT NULL, data BLOB NOT NULL, "
        "PRIMARY KEY(key, seq)) WITHOUT ROWID";

    // Null when the statements cannot be made on db (the reason is then db's error).
    static std::unique_ptr<ChunkTable> Create(sqlite3* db, int pageSize);

    // Whether a value of this many bytes is kept here rather than in its key's row.
    bool Holds(std::size_t size) const { return size > chunkBytes_; }
    // Whether the file is known to hold key's value here, so its row says so already.
    bool Knows(const std::string& key) const { return stored_.contains(key); }

    // Reads key's value; returns the SQLite result code (SQLITE_DONE when read).
    int Read(const std::string& key, std::string& value);
    // Rewrites the pieces of key's value that differ from what the file holds.
    bool Write(const std::string& key, std::string_view value);
    bool Erase(const std::string& key);
    bool EraseAll();
    // After a rolled-back transaction what the file holds is not known, so the next write of
    // each key rewrites all of its pieces.
    void Forget() { stored_.clear(); }

private:
    ChunkTable(std::size_t chunkBytes, sqlite::Statement select, sqlite::Statement upsert, sqlite::Statement trim,
               sqlite::Statement clear);
    // Removes key's pieces from the first'th on.
    bool Trim(const std::string& key, std::size_t first);

    const std::size_t chunkBytes_;
    sqlite::Statement select_;
    sqlite::Statement upsert_;
    sqlite::Statement trim_;
    sqlite::Statement clear_;
    // What the file holds, for the keys written or read here since the last Forget.
    std::unordered_map<std::string, std::string> stored_;
    std::vector<std::size_t> written_;  // reused by Write
};

}  // namespace engine
