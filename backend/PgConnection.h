#pragma once
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace snortlock::backend {

// The rows a statement returned.
class PgResult {
public:
    explicit PgResult(pg_result* result) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int Rows() const;
    std::string Text(int row, int column) const;
    int64_t Int(int row, int column) const;
    bool Null(int row, int column) const;

private:
    pg_result* result_;
};

// One libpq connection. Every statement takes its values as parameters, never in its text.
// A statement on a lost connection throws StoreUnavailable; the next one tries to reconnect.
class PgConnection {
public:
    // `target`: a postgresql:// address, key=value settings or a libpq service name. A password in
    // it is refused: it belongs in the password file (PGPASSFILE) or the service file.
    explicit PgConnection(const std::string& target);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // The target as libpq reads it: a bare name is a service name.
    static std::string Conninfo(const std::string& target);
    // "database D on H", for log lines (never the password).
    std::string Describe() const;

    PgResult Exec(const std::string& sql, const std::vector<std::string>& params = {});
    struct Statement {
        std::string sql;
        std::vector<std::string> params;
    };
    // Sends the statements at once and then reads their results (a pipeline: one round trip
    // for all). A failed statement throws as Exec does, with those after it skipped and its
    // transaction rolled back.
    std::vector<PgResult> ExecTogether(const std::vector<Statement>& statements);
    // Runs `body` between BEGIN and COMMIT; any failure rolls back.
    template <typename F>
    void InTransaction(F&& body) {
        Exec("BEGIN");
        try {
            body();
            Exec("COMMIT");
        } catch (...) {
            RollBack();
            throw;
        }
    }

    // LISTEN: then WaitForNotification returns the channels notified within `timeout` (none
    // when it passed).
    void Listen(const std::string& channel);
    std::set<std::string> WaitForNotification(std::chrono::milliseconds timeout);

private:
    void EnsureConnected();
    void RollBack();
    [[noreturn]] void Fail(const std::string& what, pg_result* result);

    std::string conninfo_;
    pg_conn* conn_ = nullptr;
    // The statements ExecTogether prepared on this connection, by their text: their names.
    std::unordered_map<std::string, std::string> prepared_;
    uint64_t preparedCount_ = 0;
};

}  // namespace snortlock::backend
