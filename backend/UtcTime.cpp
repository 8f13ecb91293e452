/*
 * Reads the system clock and formats time points as UTC text.
 */
#include "backend/UtcTime.h"

#include <cstdio>
#include <ctime>

namespace snortlock::backend {

std::string UtcTime::Now() { return Format(std::chrono::system_clock::now()); }

int64_t UtcTime::UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string UtcTime::Format(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // Keeps only the part below a whole second: 61123 ms leaves 123.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm counts years from 1900 and months from 0. Zero padding keeps text order equal to time
    // order: 7 ms is written 007.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace snortlock::backend
