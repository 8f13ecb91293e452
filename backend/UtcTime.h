#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace snortlock::backend {

// The server's time stamps: "2027-01-02T07:13:26.123Z", UTC to the millisecond, so that they
// sort as text.
class UtcTime {
public:
    static std::string Now();
    // Whole seconds since the Unix epoch, as the stores and tokens keep times.
    static int64_t UnixSeconds();
    static std::string Format(std::chrono::system_clock::time_point when);
};

}  // namespace snortlock::backend
