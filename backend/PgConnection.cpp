#include "backend/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "backend/Store.h"

namespace snortlock::backend {

namespace {

// SQLSTATE classes of a server that is gone or cannot take work now (08: connection,
// 57: shut down, 53: out of resources); retrying later may succeed.
bool Unavailable(const char* state) {
    return state && (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57", 2) == 0 ||
                     std::strncmp(state, "53", 2) == 0);
}

}  // namespace

PgResult::~PgResult() { PQclear(result_); }

int PgResult::Rows() const { return PQntuples(result_); }

std::string PgResult::Text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column)));
}

int64_t PgResult::Int(int row, int column) const { return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10); }

bool PgResult::Null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

std::string PgConnection::Conninfo(const std::string& target) {
    bool address = target.starts_with("postgresql://") || target.starts_with("postgres://");
    std::string conninfo = address || target.find('=') != std::string::npos ? target : "service=" + target;
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfoParse(conninfo.c_str(), &error),
                                                                        PQconninfoFree);
    if (!options) {
        std::string message = error ? error : "out of memory";
        PQfreemem(error);
        throw StoreError("the PostgreSQL store is not a valid connection string: " + message);
    }
    for (auto* option = options.get(); option->keyword; ++option)
        if (std::strcmp(option->keyword, "password") == 0 && option->val && *option->val)
            throw StoreError(
                "the PostgreSQL store names a password; put it in a password file (PGPASSFILE) or the service file");
    return conninfo;
}

PgConnection::PgConnection(const std::string& target) : conninfo_(Conninfo(target)) { EnsureConnected(); }

PgConnection::~PgConnection() { PQfinish(conn_); }

std::string PgConnection::Describe() const {
    if (!conn_) return "PostgreSQL";
    std::string host = PQhost(conn_) ? PQhost(conn_) : "";
    return std::string("database ") + PQdb(conn_) + " on " + host + ":" + PQport(conn_);
}

void PgConnection::EnsureConnected() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
    // Anew rather than reset, so that nothing of a pipeline cut off midway stays.
    PQfinish(conn_);
    prepared_.clear();
    conn_ = PQconnectdb(conninfo_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK)
        throw StoreUnavailable(std::string("cannot reach PostgreSQL: ") + PQerrorMessage(conn_));
    // Notices (CREATE ... IF NOT EXISTS) are not worth a log line.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // A prepared statement is still planned for its values: a plan for any value reads the log
    // after "some seq" as if it were a third of the table, not the few rows it is. No statement
    // here runs long enough to repay compiling it (JIT): on a young database's estimates the
    // batch commit's compiling took 800 ms, under the write lock, where running it takes 2.
    PQclear(PQexec(conn_, "SET plan_cache_mode = force_custom_plan; SET jit = off"));
}

PgResult PgConnection::Exec(const std::string& sql, const std::vector<std::string>& params) {
    EnsureConnected();
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& param : params) values.push_back(param.c_str());
    auto send = [&] {
        return PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                            nullptr, 0);
    };
    auto failed = [](pg_result* result) {
        ExecStatusType status = PQresultStatus(result);
        return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    };
    // A connection lost while idle (the database restarted) shows at its next statement. A
    // BEGIN or a read outside a transaction did nothing yet: it is sent again, reconnected.
    bool repeatable = PQtransactionStatus(conn_) == PQTRANS_IDLE && (sql == "BEGIN" || sql.starts_with("SELECT"));
    pg_result* result = send();
    if (failed(result) && repeatable && PQstatus(conn_) == CONNECTION_BAD) {
        PQclear(result);
        EnsureConnected();
        result = send();
    }
    if (failed(result)) Fail(sql.substr(0, sql.find(' ')), result);
    return PgResult(result);
}

std::vector<PgResult> PgConnection::ExecTogether(const std::vector<Statement>& statements) {
    EnsureConnected();
    if (PQenterPipelineMode(conn_) != 1) Fail("pipeline", nullptr);
    // Each statement is prepared once a connection, in the pipeline before its first use, so
    // that it is not planned again each time.
    std::vector<bool> preparing(statements.size(), false);
    bool sent = true;
    for (size_t i = 0; i < statements.size(); ++i) {
        const Statement& statement = statements[i];
        auto named = prepared_.find(statement.sql);
        if (named == prepared_.end()) {
            named = prepared_.emplace(statement.sql, "s" + std::to_string(++preparedCount_)).first;
            sent = sent && PQsendPrepare(conn_, named->second.c_str(), statement.sql.c_str(),
                                         static_cast<int>(statement.params.size()), nullptr) == 1;
            preparing[i] = true;
        }
        std::vector<const char*> values;
        for (const auto& param : statement.params) values.push_back(param.c_str());
        sent = sent && PQsendQueryPrepared(conn_, named->second.c_str(), static_cast<int>(values.size()),
                                           values.data(), nullptr, nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(conn_) == 1;
    std::vector<PgResult> results;
    pg_result* failure = nullptr;
    std::string failed = "pipeline";
    // A result for each preparation and each statement, in the order they were sent.
    auto next = [&](const std::string& sql, bool preparation) {
        pg_result* result = PQgetResult(conn_);
        if (!result) return false;  // the connection is gone
        ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (preparation) PQclear(result);
            else results.emplace_back(result);
        } else {
            if (preparation) prepared_.erase(sql);
            if (!failure && status != PGRES_PIPELINE_ABORTED) {
                failure = result;
                failed = sql.substr(0, sql.find(' '));
            } else {
                PQclear(result);
            }
        }
        while (pg_result* end = PQgetResult(conn_)) PQclear(end);
        return true;
    };
    bool open = sent;
    for (size_t i = 0; open && i < statements.size(); ++i) {
        if (preparing[i]) open = next(statements[i].sql, true);
        open = open && next(statements[i].sql, false);
    }
    // The sync's own result closes the pipeline.
    if (open) PQclear(PQgetResult(conn_));
    if (PQexitPipelineMode(conn_) != 1) {
        // Cut off midway: the connection is not used again.
        PQclear(failure);
        std::string message = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreUnavailable(failed + ": " + message);
    }
    if (results.size() == statements.size()) return results;
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) RollBack();
    Fail(failed, failure);
}

void PgConnection::Fail(const std::string& what, pg_result* result) {
    std::string message = what + ": " + (result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    bool lost = PQstatus(conn_) != CONNECTION_OK || !result || Unavailable(state);
    bool full = state && std::strcmp(state, "53100") == 0;  // disk_full
    PQclear(result);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (full) throw StorageFull(message);
    if (lost) throw StoreUnavailable(message);
    throw StoreError(message);
}

void PgConnection::RollBack() {
    if (PQstatus(conn_) != CONNECTION_OK) return;
    PQclear(PQexec(conn_, "ROLLBACK"));
}

void PgConnection::Listen(const std::string& channel) {
    EnsureConnected();
    char* quoted = PQescapeIdentifier(conn_, channel.c_str(), channel.size());
    std::string sql = std::string("LISTEN ") + quoted;
    PQfreemem(quoted);
    Exec(sql);
}

std::set<std::string> PgConnection::WaitForNotification(std::chrono::milliseconds timeout) {
    EnsureConnected();
    auto take = [this] {
        std::set<std::string> channels;
        while (PGnotify* notification = PQnotifies(conn_)) {
            channels.insert(notification->relname);
            PQfreemem(notification);
        }
        return channels;
    };
    if (auto channels = take(); !channels.empty()) return channels;
    pollfd socket{PQsocket(conn_), POLLIN, 0};
    int ready = poll(&socket, 1, static_cast<int>(timeout.count()));
    if (ready > 0 && PQconsumeInput(conn_) == 0) Fail("LISTEN", nullptr);
    if (PQstatus(conn_) != CONNECTION_OK) Fail("LISTEN", nullptr);
    return take();
}

}  // namespace snortlock::backend
