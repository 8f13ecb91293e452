#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace snortlock::backend::testing {

// A PostgreSQL cluster of the test's own: initdb into a fresh folder and pg_ctl on a free
// loopback port, its socket in that folder. PostgreSQL refuses to run as root, so as root its
// tools run as the postgres user.
class PostgresCluster {
public:
    // `durable`: every commit flushed to disk, as a production database runs (the tests kill
    // server processes, not the machine, and go without).
    explicit PostgresCluster(bool durable = false);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // The one cluster of this test program, started at first use.
    static PostgresCluster& Shared();

    // A connection string for `database` (no password: the cluster trusts local connections).
    std::string Target(const std::string& database) const;
    // Creates `database` unless it exists.
    void CreateDatabase(const std::string& database);
    void Start();
    // A fast stop: open connections are cut, as when the database server goes away.
    void Stop();
    int Port() const { return port_; }

private:
    void Tool(const std::string& name, const std::vector<std::string>& args) const;

    std::filesystem::path root_;
    int port_ = 0;
    bool durable_ = false;
    bool running_ = false;
};

}  // namespace snortlock::backend::testing
