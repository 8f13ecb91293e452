/*
 * Picks the suite's store from an environment variable and turns a data folder into the server
 * arguments for it. StoreArguments goes through StoreTarget, which asks ChosenStore and, for
 * PostgreSQL, creates the folder's database in the shared cluster before returning its target. An
 * empty target stands for SQLite and adds no arguments.
 */
#include "TestStore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "PostgresCluster.h"

namespace snortlock::backend::testing {

TestStore ChosenStore() {
    const char* chosen = std::getenv("SNORTLOCK_TEST_STORE");
    std::string name = chosen ? chosen : "sqlite";
    if (name == "sqlite") return TestStore::Sqlite;
    if (name == "postgresql") return TestStore::Postgresql;
    throw std::runtime_error("SNORTLOCK_TEST_STORE names no store: " + name);
}

std::string StoreTarget(const std::filesystem::path& dataDir) {
    if (ChosenStore() == TestStore::Sqlite) return {};
    // The folder's name is unique: its database is found again when the server restarts.
    std::string database = "t_" + dataDir.filename().string();
    // A folder "Run-7" gives "t_run_7"; taking unsigned char keeps isalnum and tolower defined for
    // bytes above 127.
    std::transform(database.begin(), database.end(), database.begin(), [](unsigned char c) {
        return std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_';
    });
    auto& cluster = PostgresCluster::Shared();
    cluster.CreateDatabase(database);
    return cluster.Target(database);
}

std::vector<std::string> StoreArguments(const std::filesystem::path& dataDir) {
    std::string target = StoreTarget(dataDir);
    if (target.empty()) return {};
    return {"--store", target};
}

}  // namespace snortlock::backend::testing
