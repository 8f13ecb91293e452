#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace snortlock::backend::testing {

// The store the suite's servers run on, named by SNORTLOCK_TEST_STORE ("sqlite", the default,
// or "postgresql": a database of its own per data folder in the test's own cluster), so that
// one suite runs against every store.
enum class TestStore { Sqlite, Postgresql };
TestStore ChosenStore();

// The store of that data folder as ServerOptions::store names it ("" for its SQLite file).
std::string StoreTarget(const std::filesystem::path& dataDir);
// The `serve` (or admin command) arguments that put a server of that data folder on it.
std::vector<std::string> StoreArguments(const std::filesystem::path& dataDir);

}  // namespace snortlock::backend::testing

// For a test that looks into the SQLite file itself.
#define SKIP_UNLESS_SQLITE_STORE()                                                                       \
    if (::snortlock::backend::testing::ChosenStore() != ::snortlock::backend::testing::TestStore::Sqlite) \
    GTEST_SKIP() << "looks into the SQLite file"
