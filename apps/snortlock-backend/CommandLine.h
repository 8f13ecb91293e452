#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/ServerOptions.h"

// "snortlock-backend COMMAND [OPTIONS] [ARGS]": the command, its options checked for type and
// range, and nothing unknown. Help and the version go to stdout (exit 0), a refused command
// line to stderr (exit 2).
class CommandLine {
public:
    CommandLine(int argc, char** argv);

    // Set when there is nothing to run: the help or version was shown, or the line was refused.
    std::optional<int> ExitStatus() const { return exitStatus_; }
    const std::string& Command() const { return command_; }
    // The options of `serve` (the token secret is not taken from the command line).
    const snortlock::backend::ServerOptions& Serve() const { return serve_; }

    // The admin commands: their data folder, arguments and flags ("data-entry": the key=value
    // data of a push message).
    const std::string& DataDir() const { return dataDir_; }
    const std::vector<std::string>& Positional() const { return positional_; }
    std::vector<std::string> FlagValues(const std::string& name) const;

private:
    std::optional<int> exitStatus_;
    std::string command_;
    snortlock::backend::ServerOptions serve_;
    std::string dataDir_;
    std::vector<std::string> positional_;
    std::map<std::string, std::vector<std::string>> flags_;
};
