#include "CommandLine.h"

#include <cstdlib>

CommandLine::CommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.starts_with("--")) {
            if (i + 1 >= argc) throw Error("missing value for " + arg);
            flags_.emplace(arg.substr(2), argv[++i]);
        } else if (command_.empty()) {
            command_ = arg;
        } else {
            positional_.push_back(arg);
        }
    }
}

std::optional<std::string> CommandLine::Flag(const std::string& name) const {
    auto it = flags_.find(name);
    if (it == flags_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> CommandLine::FlagValues(const std::string& name) const {
    std::vector<std::string> values;
    for (auto [it, end] = flags_.equal_range(name); it != end; ++it) values.push_back(it->second);
    return values;
}

std::string CommandLine::Required(const std::string& name) const {
    auto value = Flag(name);
    if (!value) throw Error("--" + name + " is required");
    return *value;
}

double CommandLine::Number(const std::string& name, double fallback) const {
    auto value = Flag(name);
    if (!value) return fallback;
    char* end = nullptr;
    double number = std::strtod(value->c_str(), &end);
    if (end == value->c_str() || *end != '\0' || number < 0) throw Error("--" + name + " needs a non-negative number");
    return number;
}
