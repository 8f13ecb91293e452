#include "backend/SqliteStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>

#include "backend/StoredTree.h"
#include "backend/UtcTime.h"

namespace snortlock::backend {

namespace {

// Whether the database file or its write-ahead log reached the file size this process may
// write (RLIMIT_FSIZE): SQLite reports a write refused with EFBIG as a plain I/O error, and
// the errno is gone by then.
bool PastFileSizeLimit(sqlite3* db) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || !*name) return false;
    // A page (and its log frame) more would not fit.
    constexpr uintmax_t kRoom = 64 * 1024;
    for (const std::string& file : {std::string(name), std::string(name) + "-wal"}) {
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(file, error);
        if (!error && size + kRoom > limit.rlim_cur) return true;
    }
    return false;
}

[[noreturn]] void Fail(sqlite3* db, int rc, const std::string& what) {
    std::string message = what + ": " + sqlite3_errmsg(db);
    int error = sqlite3_system_errno(db);
    bool full = (rc & 0xFF) == SQLITE_FULL || error == ENOSPC || error == EFBIG || error == EDQUOT ||
                ((rc & 0xFF) == SQLITE_IOERR && PastFileSizeLimit(db));
    if (full) throw StorageFull(message);
    throw StoreError(message);
}

}  // namespace

class SqliteStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) Fail(db, rc, "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // True while a row is available.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(db_, rc, "step");
    }
    void Run() { Step(); }
    // Ready for the next row of a batch.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::string Text(int column) const {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

sqlite3* Open(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("cannot open " + file + ": " + message);
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

}  // namespace

SqliteStore::SqliteStore(const std::string& file) {
    db_ = Open(file);
    // WAL with NORMAL sync: a committed transaction is in the log file before the call
    // returns, which is what survives a killed process.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("CREATE TABLE IF NOT EXISTS snapshot(id INTEGER PRIMARY KEY CHECK(id = 1), tree TEXT NOT NULL,"
         " last_seq INTEGER NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS log(seq INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL,"
         " value TEXT NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS users(uid TEXT PRIMARY KEY, refresh_hash TEXT NOT NULL UNIQUE,"
         " created_at INTEGER NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
         " params TEXT NOT NULL, user TEXT NOT NULL, time TEXT NOT NULL)");
    if (!HasColumn("events", "event_id")) Exec("ALTER TABLE events ADD COLUMN event_id TEXT");
    Exec("CREATE UNIQUE INDEX IF NOT EXISTS events_once_per_installation ON events(event_id)");
    Exec("CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT, device TEXT NOT NULL,"
         " body TEXT NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS devices(device TEXT PRIMARY KEY, cursor INTEGER NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS write_ids(seq INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL,"
         " id TEXT NOT NULL, at INTEGER NOT NULL)");
    // An older server kept ids per path only; its ids (writer '') still count as applied.
    if (!HasColumn("write_ids", "writer")) Exec("ALTER TABLE write_ids ADD COLUMN writer TEXT NOT NULL DEFAULT ''");
    Exec("DROP INDEX IF EXISTS write_ids_by_path");
    Exec("CREATE INDEX IF NOT EXISTS write_ids_by_writer ON write_ids(writer, id)");
    // Within a writer, this index runs in seq order: the trim to the newest ids walks it.
    Exec("CREATE INDEX IF NOT EXISTS write_ids_of_writer ON write_ids(writer)");
    Exec("CREATE INDEX IF NOT EXISTS write_ids_by_age ON write_ids(at)");
    // In WAL a reader neither waits for the writer nor holds it up.
    reader_ = Open(file);
}

SqliteStore::~SqliteStore() {
    readerCached_.clear();
    cached_.clear();
    sqlite3_close(reader_);
    sqlite3_close(db_);
}

void SqliteStore::Exec(const char* sql) {
    // Stepped by hand, not through sqlite3_exec: its clean-up clears the system error that
    // tells a full file from other I/O errors.
    Statement(db_, sql).Run();
}

bool SqliteStore::HasColumn(const char* table, const char* column) {
    Statement columns(db_, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    columns.Bind(1, std::string(table)).Bind(2, std::string(column));
    return columns.Step();
}

SqliteStore::Statement& SqliteStore::Prepared(StatementCache& cache, sqlite3* db, const char* sql) {
    auto& statement = cache[sql];
    if (!statement) statement = std::make_unique<Statement>(db, sql);
    // Left as it was by a step that threw, too.
    statement->Reset();
    return *statement;
}

template <typename F>
void SqliteStore::InTransaction(F&& body) {
    Cached("BEGIN IMMEDIATE").Run();
    try {
        body();
        Cached("COMMIT").Run();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

Store::LoadedTree SqliteStore::LoadTree() {
    std::lock_guard lock(mutex_);
    LoadedTree loaded;
    JsonTree tree;
    int64_t lastSeq = 0;
    Statement snapshot(db_, "SELECT tree, last_seq FROM snapshot WHERE id = 1");
    if (snapshot.Step()) {
        tree.Set(DbPath(), Json::parse(snapshot.Text(0)));
        lastSeq = snapshot.Int(1);
    }
    Statement log(db_, "SELECT path, value FROM log WHERE seq > ? ORDER BY seq");
    log.Bind(1, lastSeq);
    while (log.Step()) {
        ++loaded.logEntries;
        SetStoredWrite(tree, log.Text(0), Json::parse(log.Text(1)));
    }
    loaded.root = tree.Root();
    return loaded;
}

StoreContent SqliteStore::Export() {
    StoreContent content;
    content.root = LoadTree().root;
    content.events = Events();
    std::lock_guard lock(mutex_);
    Statement settings(db_, "SELECT key, value FROM settings ORDER BY key");
    while (settings.Step()) content.settings.emplace_back(settings.Text(0), settings.Text(1));
    Statement users(db_, "SELECT uid, refresh_hash, created_at FROM users ORDER BY uid");
    while (users.Step()) content.users.push_back({users.Text(0), users.Text(1), users.Int(2)});
    Statement messages(db_, "SELECT id, device, body FROM messages ORDER BY id");
    while (messages.Step()) content.messages.push_back({messages.Int(0), messages.Text(1), messages.Text(2)});
    Statement devices(db_, "SELECT device, cursor FROM devices ORDER BY device");
    while (devices.Step()) content.devices.emplace_back(devices.Text(0), devices.Int(1));
    Statement ids(db_, "SELECT writer, path, id, at FROM write_ids ORDER BY seq");
    while (ids.Step()) content.writeIds.push_back({ids.Text(0), ids.Text(1), ids.Text(2), ids.Int(3)});
    return content;
}

void SqliteStore::CommitTogether(const std::vector<const Write*>& writes) {
    std::lock_guard lock(mutex_);
    const int64_t now = UtcTime::UnixSeconds();
    InTransaction([&] {
        Statement& insert = Cached("INSERT INTO log(path, value) VALUES(?, ?)");
        Statement& keep = Cached("INSERT INTO write_ids(writer, path, id, at) VALUES(?, ?, ?, ?)");
        std::set<std::string> writers;
        for (const Write* write : writes) {
            for (const auto& [path, value] : write->change.entries) {
                insert.Bind(1, path).Bind(2, value.dump()).Run();
                insert.Reset();
            }
            for (const auto& [key, value] : write->settings) PutSetting(key, value);
            if (!write->applied) continue;
            const WriteId& applied = *write->applied;
            keep.Bind(1, applied.writer).Bind(2, applied.path).Bind(3, applied.id).Bind(4, now).Run();
            keep.Reset();
            writers.insert(applied.writer);
        }
        if (writers.empty()) return;
        // Old ids go for every writer, not only these, so writers seen once do not pile up;
        // now and then, as WriteApplied counts none past its age anyway.
        if (now >= nextExpiry_) {
            Cached("DELETE FROM write_ids WHERE at < ?").Bind(1, now - kWriteIdSeconds).Run();
            nextExpiry_ = now + kExpireEverySeconds;
        }
        Statement& trim = Cached("DELETE FROM write_ids WHERE writer = ?1 AND seq <= (SELECT seq FROM write_ids"
                                 " WHERE writer = ?1 ORDER BY seq DESC LIMIT 1 OFFSET ?2)");
        for (const auto& writer : writers) {
            trim.Bind(1, writer).Bind(2, kWriteIdsPerWriter).Run();
            trim.Reset();
        }
    });
    std::lock_guard read(readMutex_);
    for (const Write* write : writes)
        if (write->applied) writeIds_.Add(*write->applied, now);
}

bool SqliteStore::WriteApplied(const WriteId& write) {
    // On the reading connection: a batch being committed does not hold the check up. A
    // writer's ids loaded here hold every commit that returned, and the commits after the load
    // add theirs (under readMutex_), so the cache misses none the caller waited for: a new id,
    // the common case, reads no page. A repeat is rare, and the file has the last word on it.
    std::lock_guard lock(readMutex_);
    const int64_t since = UtcTime::UnixSeconds() - kWriteIdSeconds;
    // An older server kept ids without their writer: they count for every writer.
    for (const std::string& writer : {write.writer, std::string()}) {
        std::optional<bool> applied = writeIds_.Applied(writer, write.path, write.id, since);
        if (!applied) {
            writeIds_.Load(writer, IdsOf(writer));
            applied = writeIds_.Applied(writer, write.path, write.id, since);
        }
        if (*applied) return StoredApplied(write, since);
    }
    return false;
}

bool SqliteStore::StoredApplied(const WriteId& write, int64_t since) {
    Statement& select = Prepared(readerCached_, reader_,
                                 "SELECT 1 FROM write_ids WHERE writer IN (?, '') AND id = ? AND path = ? AND at >= ?");
    select.Bind(1, write.writer).Bind(2, write.id).Bind(3, write.path).Bind(4, since);
    bool applied = select.Step();
    select.Reset();  // ends the read, which would hold back checkpoints
    return applied;
}

std::vector<WriteIdCache::Kept> SqliteStore::IdsOf(const std::string& writer) {
    Statement& select =
        Prepared(readerCached_, reader_, "SELECT path, id, at FROM write_ids WHERE writer = ? ORDER BY seq");
    select.Bind(1, writer);
    std::vector<WriteIdCache::Kept> ids;
    while (select.Step()) ids.push_back({select.Text(0), select.Text(1), select.Int(2)});
    select.Reset();
    return ids;
}

// Nothing else writes the file: no write is stale, and the log's order is this process's (the
// seq stays 0).
Store::CommittedBatch SqliteStore::CommitBatch(const std::vector<BatchWrite>& writes) {
    CommittedBatch committed;
    std::vector<const Write*> fresh;
    for (const auto& [write, decidedAt] : writes) {
        bool repeat = write->applied && WriteApplied(*write->applied);
        committed.writes.push_back({repeat ? std::nullopt : std::optional<int64_t>(0)});
        if (!repeat) fresh.push_back(write);
    }
    if (!fresh.empty()) CommitTogether(fresh);
    return committed;
}

// One process writes the file, so the log up to now is what `root` holds.
void SqliteStore::Compact(const Json& root, int64_t) {
    std::lock_guard lock(mutex_);
    InTransaction([&] {
        Statement last(db_, "SELECT COALESCE(MAX(seq), 0) FROM log");
        last.Step();
        int64_t lastSeq = last.Int(0);
        Statement snapshot(db_, "INSERT OR REPLACE INTO snapshot(id, tree, last_seq) VALUES(1, ?, ?)");
        snapshot.Bind(1, root.dump()).Bind(2, lastSeq).Run();
        Statement drop(db_, "DELETE FROM log WHERE seq <= ?");
        drop.Bind(1, lastSeq).Run();
    });
}

std::optional<std::string> SqliteStore::GetSetting(const std::string& key) {
    std::lock_guard lock(mutex_);
    return ReadSetting(key);
}

Store::Settings SqliteStore::GetSettings(const std::vector<std::string>& keys) {
    std::lock_guard lock(mutex_);
    Settings found;
    for (const auto& key : keys)
        if (auto value = ReadSetting(key)) found.emplace_back(key, std::move(*value));
    return found;
}

std::optional<std::string> SqliteStore::ReadSetting(const std::string& key) {
    Statement& select = Cached("SELECT value FROM settings WHERE key = ?");
    select.Bind(1, key);
    std::optional<std::string> value;
    if (select.Step()) value = select.Text(0);
    select.Reset();  // ends the read, which would hold back checkpoints
    return value;
}

std::string SqliteStore::UpdateSetting(const std::string& key, const SettingChange& change) {
    std::lock_guard lock(mutex_);
    std::string value;
    InTransaction([&] {
        value = change(ReadSetting(key));
        PutSetting(key, value);
    });
    return value;
}

Store::Settings SqliteStore::SettingsWithPrefix(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT key, value FROM settings WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
    select.Bind(1, prefix);
    Settings found;
    while (select.Step()) found.emplace_back(select.Text(0), select.Text(1));
    return found;
}

void SqliteStore::SetSetting(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    PutSetting(key, value);
}

void SqliteStore::SetSettings(const Settings& settings) {
    std::lock_guard lock(mutex_);
    InTransaction([&] {
        for (const auto& [key, value] : settings) PutSetting(key, value);
    });
}

void SqliteStore::PutSetting(const std::string& key, const std::string& value) {
    Cached("INSERT OR REPLACE INTO settings(key, value) VALUES(?, ?)").Bind(1, key).Bind(2, value).Run();
}

void SqliteStore::InsertUser(const std::string& uid, const std::string& refreshHash, int64_t createdAt) {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO users(uid, refresh_hash, created_at) VALUES(?, ?, ?)");
    insert.Bind(1, uid).Bind(2, refreshHash).Bind(3, createdAt).Run();
}

std::optional<std::string> SqliteStore::FindUserByRefreshHash(const std::string& refreshHash) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT uid FROM users WHERE refresh_hash = ?");
    select.Bind(1, refreshHash);
    if (!select.Step()) return std::nullopt;
    return select.Text(0);
}

void SqliteStore::InsertEvents(const std::vector<AnalyticsEvent>& events) {
    std::lock_guard lock(mutex_);
    InTransaction([&] {
        // Events without an id keep a null one, which the unique index never compares equal.
        Statement insert(db_, "INSERT OR IGNORE INTO events(name, params, user, time, event_id)"
                              " VALUES(?, ?, ?, ?, NULLIF(?, ''))");
        for (const auto& event : events) {
            insert.Bind(1, event.name).Bind(2, event.params.dump()).Bind(3, event.user).Bind(4, event.time);
            insert.Bind(5, event.id).Run();
            insert.Reset();
        }
    });
}

std::vector<Store::AnalyticsEvent> SqliteStore::Events() {
    std::lock_guard lock(mutex_);
    std::vector<AnalyticsEvent> events;
    Statement select(db_, "SELECT name, params, user, time, COALESCE(event_id, '') FROM events ORDER BY id");
    while (select.Step())
        events.push_back({select.Text(0), Json::parse(select.Text(1)), select.Text(2), select.Text(3), select.Text(4)});
    return events;
}

int64_t SqliteStore::InsertMessage(const std::string& device, const std::string& body) {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO messages(device, body) VALUES(?, ?)");
    insert.Bind(1, device).Bind(2, body).Run();
    return sqlite3_last_insert_rowid(db_);
}

std::vector<Store::PushMessage> SqliteStore::MessagesAfter(int64_t id, const std::optional<std::string>& device) {
    std::lock_guard lock(mutex_);
    std::vector<PushMessage> messages;
    Statement select(db_, "SELECT id, body, device FROM messages WHERE id > ?1 AND (?2 OR device = '' OR device = ?3)"
                          " ORDER BY id");
    select.Bind(1, id).Bind(2, int64_t{!device}).Bind(3, device.value_or(""));
    while (select.Step()) messages.push_back({select.Int(0), select.Text(1), select.Text(2)});
    return messages;
}

int64_t SqliteStore::LastMessageId() {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT COALESCE(MAX(id), 0) FROM messages");
    select.Step();
    return select.Int(0);
}

std::optional<int64_t> SqliteStore::DeviceCursor(const std::string& device) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT cursor FROM devices WHERE device = ?");
    select.Bind(1, device);
    if (!select.Step()) return std::nullopt;
    return select.Int(0);
}

void SqliteStore::AdvanceDeviceCursor(const std::string& device, int64_t id) {
    std::lock_guard lock(mutex_);
    Statement upsert(db_, "INSERT INTO devices(device, cursor) VALUES(?, ?)"
                          " ON CONFLICT(device) DO UPDATE SET cursor = MAX(cursor, excluded.cursor)");
    upsert.Bind(1, device).Bind(2, id).Run();
}

}  // namespace snortlock::backend
