#include "apps/snortlock/CommandLine.h"

#include <charconv>

namespace snortlock {

CommandLine::CommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

bool CommandLine::Value(const std::string& option, std::string& out) {
    if (Done()) {
        error = option + " needs a value";
        return false;
    }
    out = Next();
    return true;
}

bool CommandLine::IntValue(const std::string& option, int& out, int minimum) {
    std::string text;
    if (!Value(option, text)) return false;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum) {
        error = option + " needs a whole number of at least " + std::to_string(minimum) + ", not '" + text + "'";
        return false;
    }
    out = value;
    return true;
}

}  // namespace snortlock
