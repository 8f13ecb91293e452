/*
 * Keeps the client's settings, queued transactions and analytics events in one SQLite file that
 * outlives the process. Open must succeed before the row methods are used, because they share its
 * connection. It loads the file through LoadOrSetAside; when the first load finds damage, the
 * readable rows are copied to memory before the file is set aside and written into the new store
 * afterwards. Both queues are read in id order, which is the order of insertion.
 */
#include "engine/net/realtime/ClientStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/DamagedStore.h"
#include "engine/prefs/SqliteStatement.h"

namespace engine::realtime {
using sqlite::Statement;

ClientStore::~ClientStore() {
    if (db_) sqlite3_close(db_);
}

std::string ClientStore::Open(const std::string& path) {
    std::error_code ignored;
    // SQLite takes an empty file for a new database, so Load would succeed without a word; this
    // log is the sign that data was lost.
    if (std::filesystem::exists(path, ignored) && std::filesystem::file_size(path, ignored) == 0)
        Log::Error("ClientStore -> The store " + path +
                   " is empty (zero length): the player, queued verdicts and events it held are gone; a new store is made");
    // A damaged file would lock the player out for good: it is set aside and a fresh store made,
    // holding what SQLite could still read of the old one.
    Salvage salvaged;
    bool first = true;
    std::string error;
    bool opened = LoadOrSetAside(
        path,
        [this, &error, &first, &salvaged](const std::string& at) {
            StoreLoad result = Load(at);
            // Salvage belongs to the first load, while the old file is still in place; exchange
            // clears the flag even when that load succeeds. A busy or locked file is in use
            // elsewhere and not damaged, so nothing is read from it.
            if (std::exchange(first, false) && result.code != SQLITE_OK && result.code != SQLITE_BUSY &&
                result.code != SQLITE_LOCKED)
                salvaged = ReadWhatRemains(at);
            error = result.reason;
            return result;
        },
        "ClientStore", "The backend client is unavailable.");
    // The rows go in through the normal methods, which need the newly opened connection.
    if (opened) Restore(salvaged);
    return opened ? std::string() : "cannot open " + path + ": " + error;
}

// Uses a separate read-only connection, so the damaged file is not changed and db_ stays out of
// it.
ClientStore::Salvage ClientStore::ReadWhatRemains(const std::string& path) {
    Salvage salvaged;
    sqlite3* damaged = nullptr;
    if (sqlite3_open_v2(path.c_str(), &damaged, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a connection even when opening fails, and it must be closed; closing
        // null does nothing.
        sqlite3_close(damaged);
        return salvaged;
    }
    // Each table on its own, row by row, until the damage stops the read.
    auto read = [damaged](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* statement = nullptr;
        // A table that cannot be queried yields no rows, and the other tables are still tried.
        // Rows read before an error are kept.
        if (sqlite3_prepare_v2(damaged, sql, -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
        sqlite3_finalize(statement);
    };
    using sqlite::ColumnBytes;
    read("SELECT key, value FROM kv", [&](sqlite3_stmt* s) {
        salvaged.settings.emplace_back(ColumnBytes(s, 0), ColumnBytes(s, 1));
    });
    // Read in id order because Restore gives the rows new ids, and the queue must keep its
    // sequence. The 0 fills the id, which is not carried over.
    read("SELECT path, kind, argument, attempt, write_id FROM pending_transactions ORDER BY id", [&](sqlite3_stmt* s) {
        salvaged.pending.push_back({0, ColumnBytes(s, 0), ColumnBytes(s, 1), ColumnBytes(s, 2), ColumnBytes(s, 3),
                                    ColumnBytes(s, 4)});
    });
    read("SELECT json FROM analytics_events ORDER BY id", [&](sqlite3_stmt* s) {
        salvaged.events.push_back(ColumnBytes(s, 0));
    });
    sqlite3_close(damaged);
    return salvaged;
}

void ClientStore::Restore(const Salvage& salvaged) {
    if (salvaged.settings.empty() && salvaged.pending.empty() && salvaged.events.empty()) return;
    for (const auto& [key, value] : salvaged.settings) Put(key, value);
    for (const auto& row : salvaged.pending) {
        // AddPending does not take the attempt, so it is set in a second step under the new id. An
        // id of 0 means the insert failed and there is no row to update.
        std::int64_t id = AddPending(row.path, row.kind, row.argument, row.writeId);
        if (id && !row.attempt.empty()) SetPendingAttempt(id, row.attempt);
    }
    for (const auto& event : salvaged.events) AddEvent(event);
    Log::Error("ClientStore -> Saved from the damaged store: " + std::to_string(salvaged.settings.size()) +
               " settings, " + std::to_string(salvaged.pending.size()) + " queued transactions, " +
               std::to_string(salvaged.events.size()) + " analytics events");
}

// Opens and checks the store and brings its tables up to date; on failure db_ is null again. The
// mode given to open applies just to a file it creates, so fchmod also narrows the rights of an
// existing one.
StoreLoad ClientStore::Load(const std::string& path) {
    // Create the file owner-only before SQLite opens it: it holds the refresh token.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return {SQLITE_CANTOPEN, "cannot create the file"};
    ::fchmod(fd, 0600);
    ::close(fd);
    // There is no create flag, as the file exists by now. FULLMUTEX lets several threads share the
    // connection.
    int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // The reason is a std::string by value: the error text belongs to the connection and must be
    // copied before the close. Resetting db_ lets a second Load or the destructor run without
    // touching a closed handle.
    auto fail = [this](int failed, std::string reason) {
        sqlite3_close(db_);
        db_ = nullptr;
        return StoreLoad{failed, std::move(reason)};
    };
    // SQLite leaves the handle null when it cannot allocate one, and then there is no connection
    // to ask for a message.
    if (code != SQLITE_OK) return fail(code, db_ ? sqlite3_errmsg(db_) : "out of memory");
    // Waits up to two seconds for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db_, 2000);
    char* message = nullptr;
    std::string check;
    code = sqlite3_exec(
        db_, "PRAGMA quick_check",
        [](void* out, int, char** row, char**) {
            // The check returns a single row "ok", or one row per problem; the first one is enough
            // for the reason.
            if (static_cast<std::string*>(out)->empty()) static_cast<std::string*>(out)->assign(row[0] ? row[0] : "");
            return 0;
        },
        &check, &message);
    sqlite3_free(message);
    // The mask cuts an extended code down to its primary one, so Open's comparisons hold: 517
    // (SQLITE_BUSY_SNAPSHOT) becomes 5 (SQLITE_BUSY).
    if (code != SQLITE_OK) return fail(sqlite3_extended_errcode(db_) & 0xff, sqlite3_errmsg(db_));
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + check);
    try {
        Exec("PRAGMA journal_mode=WAL");
        // A queued verdict must survive power loss, not only a crash.
        Exec("PRAGMA synchronous=FULL");
        // The IF NOT EXISTS forms let the same statements run on every start, for new and existing
        // stores alike.
        Exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        Exec("CREATE TABLE IF NOT EXISTS pending_transactions (id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " path TEXT NOT NULL, kind TEXT NOT NULL, argument TEXT NOT NULL, attempt TEXT NOT NULL DEFAULT '')");
        // Stores made before writes were named gain the column; their rows get a name when resumed.
        if (!HasColumn("pending_transactions", "write_id"))
            Exec("ALTER TABLE pending_transactions ADD COLUMN write_id TEXT NOT NULL DEFAULT ''");
        Exec("CREATE TABLE IF NOT EXISTS analytics_events (id INTEGER PRIMARY KEY AUTOINCREMENT, json TEXT NOT NULL)");
    } catch (const std::exception& e) {
        return fail(sqlite3_extended_errcode(db_) & 0xff, e.what());
    }
    return {SQLITE_OK, {}};
}

void ClientStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied and freed before the throw.
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + text);
    }
}

// The table name is pasted into the SQL and not bound, so it has to be a fixed name, as it is in
// Load.
bool ClientStore::HasColumn(const char* table, const char* column) const {
    Statement s(db_, (std::string("SELECT name FROM pragma_table_info('") + table + "')").c_str());
    while (s.Step())
        if (s.Text(0) == column) return true;
    return false;
}

std::optional<std::string> ClientStore::Get(const std::string& key) const {
    Statement s(db_, "SELECT value FROM kv WHERE key = ?");
    s.Bind(1, key);
    // A missing key gives nullopt, whereas a stored empty value gives an empty string.
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

void ClientStore::Put(const std::string& key, const std::string& value) {
    // Inserts or overwrites in one statement, so a key has at most one row.
    Statement s(db_, "INSERT INTO kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s.Bind(1, key).Bind(2, value).Step();
}

void ClientStore::Erase(const std::string& key) {
    Statement s(db_, "DELETE FROM kv WHERE key = ?");
    s.Bind(1, key).Step();
}

std::int64_t ClientStore::AddPending(const std::string& path, const std::string& kind, const std::string& argument,
                                     const std::string& writeId) {
    Statement s(db_, "INSERT INTO pending_transactions (path, kind, argument, write_id) VALUES (?, ?, ?, ?)");
    s.Bind(1, path).Bind(2, kind).Bind(3, argument).Bind(4, writeId);
    // Stepped directly, because the caller must learn whether the row was stored. Generated ids
    // start at 1, which leaves 0 free to mean failure, with the cause in lastError_.
    if (sqlite3_step(s.get()) != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        return 0;
    }
    return sqlite3_last_insert_rowid(db_);
}

void ClientStore::SetPendingAttempt(std::int64_t id, const std::string& attempt) {
    Statement s(db_, "UPDATE pending_transactions SET attempt = ? WHERE id = ?");
    s.Bind(1, attempt).Bind(2, id).Step();
}

void ClientStore::SetPendingWriteId(std::int64_t id, const std::string& writeId) {
    Statement s(db_, "UPDATE pending_transactions SET write_id = ? WHERE id = ?");
    s.Bind(1, writeId).Bind(2, id).Step();
}

void ClientStore::RemovePending(std::int64_t id) {
    Statement s(db_, "DELETE FROM pending_transactions WHERE id = ?");
    s.Bind(1, id).Step();
}

std::vector<ClientStore::PendingTransaction> ClientStore::Pending() const {
    // Oldest first, so that queued work can be resumed in the order it was added.
    Statement s(db_, "SELECT id, path, kind, argument, attempt, write_id FROM pending_transactions ORDER BY id");
    std::vector<PendingTransaction> rows;
    while (s.Step()) rows.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5)});
    return rows;
}

void ClientStore::AddEvent(const std::string& json) {
    Statement s(db_, "INSERT INTO analytics_events (json) VALUES (?)");
    s.Bind(1, json).Step();
}

std::vector<ClientStore::QueuedEvent> ClientStore::Events(int limit) const {
    // Gives the oldest events up to the limit, with their ids, the last of which can be handed to
    // RemoveEventsThrough.
    Statement s(db_, "SELECT id, json FROM analytics_events ORDER BY id LIMIT ?");
    s.Bind(1, static_cast<std::int64_t>(limit));
    std::vector<QueuedEvent> rows;
    while (s.Step()) rows.push_back({s.Int(0), s.Text(1)});
    return rows;
}

void ClientStore::RemoveEventsThrough(std::int64_t id) {
    // Events added after a batch was read have higher ids and stay: with 4 to 6 read and 7 added
    // since, removing through 6 leaves 7. AUTOINCREMENT does not reuse ids, so the order holds
    // after deletions.
    Statement s(db_, "DELETE FROM analytics_events WHERE id <= ?");
    s.Bind(1, id).Step();
}

std::int64_t ClientStore::EventCount() const {
    Statement s(db_, "SELECT COUNT(*) FROM analytics_events");
    return s.Step() ? s.Int(0) : 0;
}

}  // namespace engine::realtime
