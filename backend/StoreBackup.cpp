/*
 * Copies a SQLite store out of a data folder and back into one, using SQLite's backup API. Both
 * directions share the same stepped copy and the same check, in opposite order: saving checks the
 * copy it has just made before renaming it into place, while restoring checks the backup before
 * opening the folder's database for writing. Failures are thrown, and the connections close
 * themselves on the way out.
 */
#include "backend/StoreBackup.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "backend/DataFolder.h"

namespace snortlock::backend {

namespace fs = std::filesystem;

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

Connection Open(const fs::path& file, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, so it is owned before rc is
    // examined; the throw below would otherwise leak it.
    Connection connection(db);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + file.string() + ": " + sqlite3_errstr(rc));
    sqlite3_busy_timeout(db, 10000);
    return connection;
}

// Copies the whole database of `from` into `to` in steps, so a writing server waits at most
// one step at a time.
void Copy(sqlite3* from, sqlite3* to, const fs::path& what) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) throw std::runtime_error("cannot copy " + what.string() + ": " + sqlite3_errmsg(to));
    int rc;
    do {
        // A step copies up to 256 pages, 1 MiB at 4096 bytes a page. If another process changes
        // the source between steps, SQLite starts the copy over, so the result is one consistent
        // state.
        rc = sqlite3_backup_step(backup, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Needed after a failed step too: it frees the backup and rolls back an unfinished write to
    // the destination.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) throw std::runtime_error("copying " + what.string() + " failed: " + sqlite3_errstr(rc));
}

void CheckWhole(sqlite3* db, const fs::path& file) {
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    // quick_check yields the single row "ok" or rows naming problems, of which the first is
    // reported. An empty verdict means that no row came back, so the connection's error is shown
    // instead.
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    if (verdict != "ok") throw std::runtime_error(file.string() + " is not a whole store: " + (verdict.empty() ? sqlite3_errmsg(db) : verdict));
    sqlite3_stmt* tables = nullptr;
    int found = 0;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('snapshot', 'log', 'settings')",
                           -1, &tables, nullptr) == SQLITE_OK && sqlite3_step(tables) == SQLITE_ROW)
        found = sqlite3_column_int(tables, 0);
    sqlite3_finalize(tables);
    // An empty database passes quick_check but has 0 of the three tables, so it is refused here.
    if (found != 3) throw std::runtime_error(file.string() + " is not a Snortlock store");
}

}  // namespace

void StoreBackup::Save(const fs::path& dataDir, const fs::path& file) {
    fs::path store = dataDir / "backend.sqlite";
    if (!fs::is_regular_file(store))
        throw std::runtime_error("no SQLite store in " + dataDir.string() + " (a PostgreSQL store is saved with pg_dump)");
    fs::path temporary = file;
    temporary += ".part";
    // A leftover from an interrupted save would otherwise be opened as the destination; a missing
    // file is no error.
    fs::remove(temporary);
    {
        Connection from = Open(store, SQLITE_OPEN_READONLY);
        Connection to = Open(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        Copy(from.get(), to.get(), store);
        CheckWhole(to.get(), temporary);
    }
    fs::rename(temporary, file);
}

void StoreBackup::Restore(const fs::path& file, const fs::path& dataDir) {
    if (!fs::is_regular_file(file)) throw std::runtime_error("no backup file " + file.string());
    DataFolder folder(dataDir);
    if (!folder.TryLock()) throw std::runtime_error("a server is serving " + dataDir.string() + "; stop it first");
    Connection from = Open(file, SQLITE_OPEN_READONLY);
    CheckWhole(from.get(), file);
    Connection to = Open(folder.DatabaseFile(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    Copy(from.get(), to.get(), file);
}

}  // namespace snortlock::backend
