/*
 * Declares the records that the JSON tests read and write. A macro call after each struct names
 * its members, and for Clip and Mixed the tests expect them written in that order. Stats nests two
 * dictionaries, giving text such as {"cat":{"videoStats":{"prank_1":{"watched":true}}}}.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/Dictionary.h"
#include "engine/json/JsonCodec.h"

namespace jsontest {

enum class Mood : std::int32_t { Calm = 0, Giggly = 1, Roaring = 2 };

struct Clip {
    std::string link;
    // The initial values matter: a read leaves them in place for absent members.
    std::int32_t laughers = 0;
    std::int32_t notLaughers = 0;
};
SNORTLOCK_JSON_RECORD(Clip, link, laughers, notLaughers)

struct Mixed {
    bool on = false;
    float ratio = 0.0f;
    double precise = 0.0;
    std::int64_t big = 0;
    std::uint8_t small = 0;
    Mood mood = Mood::Calm;
    std::vector<std::int32_t> numbers;
    Clip clip;
    std::vector<Clip> clips;
};
SNORTLOCK_JSON_RECORD(Mixed, on, ratio, precise, big, small, mood, numbers, clip, clips)

struct Watched {
    bool watched = false;
    bool operator==(const Watched&) const = default;
};
SNORTLOCK_JSON_RECORD(Watched, watched)

struct Category {
    engine::Dictionary<std::string, Watched> videoStats;
    bool operator==(const Category&) const = default;
};
SNORTLOCK_JSON_RECORD(Category, videoStats)

using Stats = engine::Dictionary<std::string, Category>;

}  // namespace jsontest
