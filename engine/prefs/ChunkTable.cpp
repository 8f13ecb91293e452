#include "engine/prefs/ChunkTable.h"

#include <algorithm>

namespace engine {
namespace {

// A quarter page less room for the key and the row's header, so that every piece fits in its
// leaf page and four share one: rewriting a piece writes one page.
std::size_t ChunkBytes(int pageSize) { return static_cast<std::size_t>(pageSize / 4 - 256); }

}  // namespace

std::unique_ptr<ChunkTable> ChunkTable::Create(sqlite3* db, int pageSize) {
    sqlite::Statement select = sqlite::Prepare(db, "SELECT seq, data FROM chunks WHERE key = ?1 ORDER BY seq");
    sqlite::Statement upsert = sqlite::Prepare(
        db, "INSERT INTO chunks(key, seq, data) VALUES(?1, ?2, ?3) ON CONFLICT(key, seq) DO UPDATE SET data = excluded.data");
    sqlite::Statement trim = sqlite::Prepare(db, "DELETE FROM chunks WHERE key = ?1 AND seq >= ?2");
    sqlite::Statement clear = sqlite::Prepare(db, "DELETE FROM chunks");
    if (!select || !upsert || !trim || !clear) return nullptr;
    return std::unique_ptr<ChunkTable>(new ChunkTable(ChunkBytes(std::max(pageSize, 4096)), std::move(select),
                                                      std::move(upsert), std::move(trim), std::move(clear)));
}

ChunkTable::ChunkTable(std::size_t chunkBytes, sqlite::Statement select, sqlite::Statement upsert,
                       sqlite::Statement trim, sqlite::Statement clear)
    : chunkBytes_(chunkBytes),
      select_(std::move(select)),
      upsert_(std::move(upsert)),
      trim_(std::move(trim)),
      clear_(std::move(clear)) {}

int ChunkTable::Read(const std::string& key, std::string& value) {
    value.clear();
    sqlite3_stmt* select = select_.get();
    sqlite3_bind_blob64(select, 1, key.data(), key.size(), SQLITE_STATIC);
    // Pieces cut as Write cuts them let the next write compare against them; any other layout
    // (a file written with another page size) is read all the same and rewritten whole.
    bool canonical = true;
    std::size_t last = chunkBytes_;
    int code;
    for (sqlite3_int64 seq = 0; (code = sqlite3_step(select)) == SQLITE_ROW; ++seq) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 1));
        last = static_cast<std::size_t>(sqlite3_column_bytes(select, 1));
        if (sqlite3_column_int64(select, 0) != seq || value.size() % chunkBytes_ != 0 || last > chunkBytes_)
            canonical = false;
        if (bytes) value.append(bytes, last);
    }
    sqlite3_reset(select);
    sqlite3_clear_bindings(select);
    if (code == SQLITE_DONE && canonical && last > 0 && Holds(value.size())) stored_[key] = value;
    return code;
}

bool ChunkTable::Write(const std::string& key, std::string_view value) {
    auto [entry, fresh] = stored_.try_emplace(key);
    std::string& stored = entry->second;
    written_.clear();
    for (std::size_t at = 0; at < value.size(); at += chunkBytes_) {
        const std::string_view piece = value.substr(at, chunkBytes_);
        if (!fresh && at < stored.size() && std::string_view(stored).substr(at, chunkBytes_) == piece) continue;
        sqlite3_stmt* upsert = upsert_.get();
        sqlite3_bind_blob64(upsert, 1, key.data(), key.size(), SQLITE_STATIC);
        sqlite3_bind_int64(upsert, 2, static_cast<sqlite3_int64>(at / chunkBytes_));
        sqlite3_bind_blob64(upsert, 3, piece.data(), piece.size(), SQLITE_STATIC);
        if (!sqlite::Run(upsert)) return false;
        written_.push_back(at);
    }
    const std::size_t pieces = (value.size() + chunkBytes_ - 1) / chunkBytes_;
    // A key not known here may have rows past its new end, from a longer value or another layout.
    if ((fresh || pieces < (stored.size() + chunkBytes_ - 1) / chunkBytes_) && !Trim(key, pieces)) return false;
    // Only the rewritten pieces are copied: the stats grow by a piece every few dozen saves.
    stored.resize(value.size());
    for (std::size_t at : written_) value.copy(stored.data() + at, chunkBytes_, at);
    return true;
}

bool ChunkTable::Erase(const std::string& key) {
    stored_.erase(key);
    return Trim(key, 0);
}

bool ChunkTable::EraseAll() {
    stored_.clear();
    return sqlite::Run(clear_.get());
}

bool ChunkTable::Trim(const std::string& key, std::size_t first) {
    sqlite3_stmt* trim = trim_.get();
    sqlite3_bind_blob64(trim, 1, key.data(), key.size(), SQLITE_STATIC);
    sqlite3_bind_int64(trim, 2, static_cast<sqlite3_int64>(first));
    return sqlite::Run(trim);
}

}  // namespace engine
