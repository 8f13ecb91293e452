#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace e2e {

using snortlock::testsupport::BuildDir;
using snortlock::testsupport::ReadFile;
using snortlock::testsupport::AssetsDir;

// A program run in the background with its stderr in a file.
class Process : public snortlock::testsupport::ChildProcess {
public:
    Process(std::vector<std::string> args, const std::filesystem::path& errors)
        : ChildProcess(std::move(args), {.stderrFile = errors}) {}
};

// Runs a program to its end; its exit status, or -1 when it ran longer than `seconds` (it is
// then killed).
inline int Run(std::vector<std::string> args, const std::filesystem::path& errors, double seconds = 60) {
    return Process(std::move(args), errors).Wait(seconds);
}

}  // namespace e2e
