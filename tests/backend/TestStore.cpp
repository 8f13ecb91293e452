#include "TestStore.h"

#include <cstdlib>
#include <stdexcept>

namespace snortlock::backend::testing {

TestStore ChosenStore() {
    const char* chosen = std::getenv("SNORTLOCK_TEST_STORE");
    std::string name = chosen ? chosen : "sqlite";
    if (name == "sqlite") return TestStore::Sqlite;
    throw std::runtime_error("SNORTLOCK_TEST_STORE names no store: " + name);
}

std::vector<std::string> StoreArguments(const std::filesystem::path&) {
    switch (ChosenStore()) {
        case TestStore::Sqlite: return {};
    }
    return {};
}

}  // namespace snortlock::backend::testing
