/*
 * Compiles SQL into a statement the wrapper owns, steps it row by row and reads columns as text,
 * throwing on a compile error but just logging a failed step.
 */
#include "engine/prefs/SqliteStatement.h"

#include <stdexcept>

#include "engine/core/Log.h"

namespace engine::sqlite {

Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

// False covers both the normal end of the rows and a failure.
bool Statement::Step() {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Log::Error(std::string("SQLite -> ") + sqlite3_errstr(rc) + " in: " + sqlite3_sql(statement_));
    return false;
}

std::string Statement::Text(int column) const { return ColumnBytes(statement_, column); }

}  // namespace engine::sqlite
