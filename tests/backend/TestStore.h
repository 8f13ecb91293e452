#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace snortlock::backend::testing {

// The store the suite's servers run on, named by SNORTLOCK_TEST_STORE ("sqlite", the default),
// so that one suite runs against every store.
enum class TestStore { Sqlite };
TestStore ChosenStore();

// The `serve` arguments that put a server of that data folder on the chosen store.
std::vector<std::string> StoreArguments(const std::filesystem::path& dataDir);

}  // namespace snortlock::backend::testing

// For a test that looks into the SQLite file itself.
#define SKIP_UNLESS_SQLITE_STORE()                                                                       \
    if (::snortlock::backend::testing::ChosenStore() != ::snortlock::backend::testing::TestStore::Sqlite) \
    GTEST_SKIP() << "looks into the SQLite file"
