#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace snortlock::testsupport {

// temp/PREFIX-PID-TEST: a path of the running test's own, apart from other test programs and
// runs in parallel. Nothing is created.
inline std::filesystem::path PerTestPath(const std::string& prefix) {
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace snortlock::testsupport
