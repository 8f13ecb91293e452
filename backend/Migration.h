#pragma once
#include <filesystem>
#include <ostream>
#include <string>

namespace snortlock::backend {

// `migrate`: copies a data folder's SQLite store (tree, accounts, events, configuration, push
// messages, write ids) and its secrets into an empty PostgreSQL database, so that the same
// players and tokens go on there. Refuses a database that holds anything, and a folder a
// server is serving.
class Migration {
public:
    static void Run(const std::filesystem::path& dataDir, const std::string& target, std::ostream& out);
};

}  // namespace snortlock::backend
