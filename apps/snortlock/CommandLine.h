#pragma once
#include <optional>
#include <string>
#include <vector>

namespace snortlock {

// The program's arguments, read front to back by the runner and the options it is extended with.
// "--option=value" reads as "--option value".
class CommandLine {
public:
    CommandLine(int argc, char** argv);

    bool Done() const { return next_ >= args_.size(); }
    // The next option or argument; an attached "=value" is kept for Value.
    std::string Next();
    // The value after `option`; false (and `error` set) when none follows.
    bool Value(const std::string& option, std::string& out);
    // An integer of at least `minimum` after `option`.
    bool IntValue(const std::string& option, int& out, int minimum);
    // A value attached to an option that takes none is an error; true when none is left.
    bool NoAttachedValue(const std::string& option);

    std::string error;

private:
    std::vector<std::string> args_;
    std::size_t next_ = 0;
    std::optional<std::string> attached_;
};

}  // namespace snortlock
