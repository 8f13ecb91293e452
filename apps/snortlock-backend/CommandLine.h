#pragma once
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// "cmd --flag value ... positional ..."; a flag may repeat.
class CommandLine {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    CommandLine(int argc, char** argv);

    const std::string& Command() const { return command_; }
    const std::vector<std::string>& Positional() const { return positional_; }
    std::optional<std::string> Flag(const std::string& name) const;
    std::vector<std::string> FlagValues(const std::string& name) const;
    std::string Required(const std::string& name) const;
    double Number(const std::string& name, double fallback) const;

private:
    std::string command_;
    std::vector<std::string> positional_;
    std::multimap<std::string, std::string> flags_;
};
