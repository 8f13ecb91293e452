#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace com::Brackenlow::Snortlock {

// Small helpers of the challenge core: clip keys, time stamps, quitting.
class Utils {
public:
    // "prank_" and key + 1 in 12 digits: 0 gives prank_000000000001.
    static std::string GetPrankKey(std::int64_t key);
    // The inverse of GetPrankKey: every "prank_" removed, the rest read as a decimal 32-bit
    // integer (blanks around it and a sign allowed), minus 1. None when the rest is no such
    // number, where a stray key must not stop the game.
    static std::optional<std::int32_t> GetPrankIndex(const std::string& key);

    // The UTC time as yyyy-MM-dd-HH-mm-ss-fff, e.g. 2024-03-05-14-07-09-042.
    static std::string GetTimeStampAsString();
    static std::string GetTimeStampAsString(std::chrono::system_clock::time_point now);
    // The same digits without the dashes as one number: yyyyMMddHHmmssfff.
    static std::int64_t GetTimeStampAsLong();
    static std::int64_t GetTimeStampAsLong(std::chrono::system_clock::time_point now);

    // Asks the platform to close the app.
    static void Quit();
};

}  // namespace com::Brackenlow::Snortlock
