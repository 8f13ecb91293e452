/*
 * Runs ad hoc SQL on the backend.sqlite file in a data directory, over a connection of its own.
 * Both Run and Value go through Prepare, which compiles the text and binds the parameters; the
 * handle it returns finalizes the statement on leaving scope.
 */
#include "StoreFile.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace snortlock::backend::testing {

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement Prepare(sqlite3* db, const std::string& sql, const std::vector<std::string>& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
    // SQLite numbers placeholders from 1, so params[0] goes to index 1. SQLITE_TRANSIENT makes
    // SQLite copy the bytes.
    for (size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                          SQLITE_TRANSIENT);
    return Statement(stmt, &sqlite3_finalize);
}

}  // namespace

StoreFile::StoreFile(const std::filesystem::path& dataDir) {
    if (sqlite3_open((dataDir / "backend.sqlite").c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open the store of " + dataDir.string());
    // A lock held by another connection is waited on for up to 5 seconds before SQLITE_BUSY comes
    // back.
    sqlite3_busy_timeout(db_, 5000);
}

StoreFile::~StoreFile() { sqlite3_close(db_); }

void StoreFile::Run(const std::string& sql, const std::vector<std::string>& params) {
    auto stmt = Prepare(db_, sql, params);
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
}

std::string StoreFile::Value(const std::string& sql, const std::vector<std::string>& params) {
    auto stmt = Prepare(db_, sql, params);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return {};
    // A NULL column gives a null pointer and reads as "". Taking the length from
    // sqlite3_column_bytes keeps embedded zero bytes.
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 0))) : std::string();
}

}  // namespace snortlock::backend::testing
