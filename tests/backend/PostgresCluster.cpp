/*
 * Runs a private PostgreSQL server for the tests by calling its command-line tools. Construction
 * makes a temporary folder, has initdb fill a data subfolder and starts the server; destruction
 * stops a running server and removes the folder. Tool runs each command and turns a non-zero exit
 * into an exception holding that command's log, so setup ends at the first step that fails. Port
 * and folder are chosen once, in the constructor, so a string from Target still fits after Stop
 * and Start.
 */
#include "PostgresCluster.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

#include "LoopbackPort.h"
#include "backend/PgConnection.h"
#include "tests/support/ChildProcess.h"

namespace snortlock::backend::testing {

namespace fs = std::filesystem;

namespace {

const char* kBin = "/usr/lib/postgresql/15/bin/";

}  // namespace

PostgresCluster::PostgresCluster(bool durable) : port_(FreeLoopbackPort()), durable_(durable) {
    std::string pattern = (fs::temp_directory_path() / "snortlock-pg-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so root_ can take the path only after the
    // call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    // mkdtemp gives the folder to the calling user alone. As root the tools run as postgres, so
    // the folder must change hands before initdb writes into it.
    if (geteuid() == 0) {
        passwd* postgres = getpwnam("postgres");
        if (!postgres || chown(root_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0)
            throw std::runtime_error("cannot hand " + root_.string() + " to the postgres user");
    }
    Tool("initdb", {"-D", (root_ / "data").string(), "-U", "snortlock", "-A", "trust", "-E", "UTF8", "--no-sync",
                    "--no-instructions"});
    Start();
}

PostgresCluster::~PostgresCluster() {
    try {
        // An immediate stop skips the shutdown checkpoint, which costs nothing here because the
        // data is deleted next. After Stop() there is no server left to end.
        if (running_) Tool("pg_ctl", {"-D", (root_ / "data").string(), "-m", "immediate", "-w", "stop"});
    } catch (const std::exception&) {
        // The folder goes anyway.
    }
    // The error_code overload reports a failed removal instead of throwing out of the destructor.
    std::error_code error;
    fs::remove_all(root_, error);
}

PostgresCluster& PostgresCluster::Shared() {
    static PostgresCluster cluster;
    return cluster;
}

void PostgresCluster::Tool(const std::string& name, const std::vector<std::string>& args) const {
    std::vector<std::string> argv;
    if (geteuid() == 0) argv = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    argv.push_back(kBin + name);
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::ChildProcess process(argv, {.captureStdout = true, .stderrFile = root_ / (name + ".log")});
    // Drained before Wait, since a child blocked on a full pipe would never exit.
    process.ReadAll();
    if (int status = process.Wait(); status != 0)
        throw std::runtime_error(name + " failed (" + std::to_string(status) + "): " +
                                 testsupport::ReadFile(root_ / (name + ".log")));
}

void PostgresCluster::Start() {
    std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + root_.string() +
                          " -c max_connections=200" + (durable_ ? "" : " -c fsync=off");
    // With -l the server writes to its own log. Otherwise it would inherit the captured stdout and
    // keep ReadAll in Tool waiting as long as it lives. -w returns only once the server accepts
    // connections.
    Tool("pg_ctl", {"-D", (root_ / "data").string(), "-l", (root_ / "server.log").string(), "-o", options, "-w",
                    "start"});
    running_ = true;
}

void PostgresCluster::Stop() {
    Tool("pg_ctl", {"-D", (root_ / "data").string(), "-m", "fast", "-w", "stop"});
    running_ = false;
}

std::string PostgresCluster::Target(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " user=snortlock dbname=" + database;
}

void PostgresCluster::CreateDatabase(const std::string& database) {
    // initdb creates the postgres database, so there is one to connect to before any other exists.
    PgConnection admin(Target("postgres"));
    if (admin.Exec("SELECT 1 FROM pg_database WHERE datname = $1", {database}).Rows() > 0) return;
    // A name cannot be a parameter; these are made by the tests from [a-z0-9_].
    admin.Exec("CREATE DATABASE " + database);
}

}  // namespace snortlock::backend::testing
