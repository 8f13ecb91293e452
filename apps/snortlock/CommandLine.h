#pragma once
#include <string>
#include <vector>

namespace snortlock {

// The program's arguments, read front to back by the runner and the options it is extended with.
class CommandLine {
public:
    CommandLine(int argc, char** argv);

    bool Done() const { return next_ >= args_.size(); }
    std::string Next() { return args_[next_++]; }
    // The value after `option`; false (and `error` set) when none follows.
    bool Value(const std::string& option, std::string& out);
    // An integer of at least `minimum` after `option`.
    bool IntValue(const std::string& option, int& out, int minimum);

    std::string error;

private:
    std::vector<std::string> args_;
    std::size_t next_ = 0;
};

}  // namespace snortlock
