#include "backend/ConfigRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace snortlock::backend {

namespace {

constexpr size_t kMaxValueLength = 1000;

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Plain decimal digits in [low, high]: no sign, space or fraction, which the game reads differently.
bool InRange(const std::string& text, long low, long high) {
    long value = 0;
    if (!IsDigits(text) || text.size() > 9) return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value >= low && value <= high;
}

bool IsSequence(const std::string& text) {
    size_t start = 0, count = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!InRange(item, 1, 1000) || ++count > 50) return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

const std::vector<ConfigRules::Key>& ConfigRules::Known() {
    static const std::vector<Key> keys = {
        {"category_specials", "a category key: 1 to 20 digits", "1718827733215"},
        {"category_videos", "a category key: 1 to 20 digits", "1709378831993"},
        {"loading_period", "whole seconds from 1 to 600", "30"},
        {"sequence_ad", "1 to 50 whole numbers from 1 to 1000, comma-separated", "7,2,3,5,3"},
        {"sequence_rate", "1 to 50 whole numbers from 1 to 1000, comma-separated", "13,17,19,23,29"},
        {"cache_queue_size", "a whole number from 1 to 20", "3"},
    };
    return keys;
}

std::string ConfigRules::Problem(const std::string& key, const std::string& value) {
    if (key.empty() || key.size() > 100) return "a key is 1 to 100 characters";
    if (value.size() > kMaxValueLength) return key + ": a value is at most 1000 characters";
    bool ok = true;
    if (key == "category_specials" || key == "category_videos") ok = IsDigits(value) && value.size() <= 20;
    else if (key == "loading_period") ok = InRange(value, 1, 600);
    else if (key == "sequence_ad" || key == "sequence_rate") ok = IsSequence(value);
    else if (key == "cache_queue_size") ok = InRange(value, 1, 20);
    if (ok) return {};
    auto known = std::find_if(Known().begin(), Known().end(), [&](const Key& k) { return key == k.name; });
    return key + " must be " + known->rule + " (not \"" + value + "\")";
}

}  // namespace snortlock::backend
