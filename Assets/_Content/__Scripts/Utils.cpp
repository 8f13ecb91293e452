#include "Assets/_Content/__Scripts/Utils.h"

#include <charconv>
#include <limits>

#include "engine/app/Application.h"
#include "engine/core/Format.h"

namespace com::Brackenlow::Snortlock {
namespace {

// The UTC calendar fields of a time, for the two time stamp formats.
std::string Stamp(std::string_view format, std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss time(floor<milliseconds>(now - day));
    return engine::Format(format, static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                          static_cast<unsigned>(date.day()), time.hours().count(), time.minutes().count(),
                          time.seconds().count(), time.subseconds().count());
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string Utils::GetPrankKey(std::int64_t key) {
    // Wraps at the top of the range, as the game's unchecked arithmetic does.
    const auto next = static_cast<std::int64_t>(static_cast<std::uint64_t>(key) + 1);
    return engine::Format("prank_{0,12:000000000000}", next);
}

std::optional<std::int32_t> Utils::GetPrankIndex(const std::string& key) {
    static constexpr std::string_view kPrefix = "prank_";
    // One pass, left to right: a prefix formed by a removal stays.
    std::string rest;
    for (std::size_t from = 0;;) {
        const auto at = key.find(kPrefix, from);
        rest.append(key, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) break;
        from = at + kPrefix.size();
    }

    std::size_t begin = 0, end = rest.size();
    while (begin < end && IsBlank(rest[begin])) ++begin;
    while (end > begin && IsBlank(rest[end - 1])) --end;
    // from_chars takes a '-' but not a '+'.
    if (end - begin > 1 && rest[begin] == '+' && rest[begin + 1] != '-') ++begin;
    std::int32_t number = 0;
    const auto [ptr, error] = std::from_chars(rest.data() + begin, rest.data() + end, number);
    if (error != std::errc() || ptr != rest.data() + end || begin == end) return std::nullopt;
    if (number == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
    return number - 1;
}

std::string Utils::GetTimeStampAsString() { return GetTimeStampAsString(std::chrono::system_clock::now()); }

std::string Utils::GetTimeStampAsString(std::chrono::system_clock::time_point now) {
    return Stamp("{0,4:0000}-{1,2:00}-{2,2:00}-{3,2:00}-{4,2:00}-{5,2:00}-{6,3:000}", now);
}

std::int64_t Utils::GetTimeStampAsLong() { return GetTimeStampAsLong(std::chrono::system_clock::now()); }

std::int64_t Utils::GetTimeStampAsLong(std::chrono::system_clock::time_point now) {
    const std::string digits = Stamp("{0,4:0000}{1,2:00}{2,2:00}{3,2:00}{4,2:00}{5,2:00}{6,3:000}", now);
    std::int64_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

void Utils::Quit() { engine::Application::Quit(); }

}  // namespace com::Brackenlow::Snortlock
