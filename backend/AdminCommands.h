#pragma once
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace snortlock::backend {

// The admin subcommands: seed, add-clip, set-config, push, get, events, close, open,
// ads-outcome, migrate.
class AdminCommands {
public:
    // All values given for a flag (empty when absent).
    using Flags = std::function<std::vector<std::string>(const std::string& name)>;

    // Returns the exit status; throws with a message on failure.
    static int Run(const std::string& command, const std::filesystem::path& dataDir,
                   const std::vector<std::string>& positional, const Flags& flags, std::ostream& out);
};

}  // namespace snortlock::backend
