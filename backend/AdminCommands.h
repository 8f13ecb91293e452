#pragma once
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace snortlock::backend {

// The admin subcommands: seed, add-clip, set-config, set, list, push, get, events, close,
// open, ads-outcome, studio-user, backup, restore, migrate. Every one but seed and restore
// needs a folder that is already a data folder.
class AdminCommands {
public:
    // All values given for a flag (empty when absent).
    using Flags = std::function<std::vector<std::string>(const std::string& name)>;

    // Returns the exit status; throws with a message on failure. `in` gives a studio account's
    // password.
    static int Run(const std::string& command, const std::filesystem::path& dataDir,
                   const std::vector<std::string>& positional, const Flags& flags, std::ostream& out,
                   std::istream& in);
};

}  // namespace snortlock::backend
