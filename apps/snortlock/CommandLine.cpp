/*
 * Walks the arguments with a single cursor: Next takes an option and splits off an attached
 * "=value", which Value then hands out before it reads a further argument. Failures leave their
 * message in `error`.
 */
#include "apps/snortlock/CommandLine.h"

#include <charconv>
#include <utility>

namespace snortlock {

CommandLine::CommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

std::string CommandLine::Next() {
    std::string arg = args_[next_++];
    attached_.reset();
    if (auto equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
        attached_ = arg.substr(equals + 1);
        arg.resize(equals);
    }
    return arg;
}

bool CommandLine::Value(const std::string& option, std::string& out) {
    if (attached_) {
        out = *std::exchange(attached_, std::nullopt);
        return true;
    }
    if (Done()) {
        error = option + " needs a value";
        return false;
    }
    out = args_[next_++];
    return true;
}

bool CommandLine::NoAttachedValue(const std::string& option) {
    if (!attached_) return true;
    error = option + " takes no value";
    attached_.reset();
    return false;
}

bool CommandLine::IntValue(const std::string& option, int& out, int minimum) {
    std::string text;
    if (!Value(option, text)) return false;
    int value = 0;
    // The whole text must be a number: "12x" stops early, an empty text or an overflow sets ec,
    // and `out` stays untouched.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < minimum) {
        error = option + " needs a whole number of at least " + std::to_string(minimum) + ", not '" + text + "'";
        return false;
    }
    out = value;
    return true;
}

}  // namespace snortlock
