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
    if (conn_) PQreset(conn_);
    else conn_ = PQconnectdb(conninfo_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK)
        throw StoreUnavailable(std::string("cannot reach PostgreSQL: ") + PQerrorMessage(conn_));
    // Notices (CREATE ... IF NOT EXISTS) are not worth a log line.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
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
