/*
 * Pins the exact JSON written for the insertion-ordered Dictionary, both alone and nested in the
 * Stats records, and what reading that text gives back. Comparing whole texts also checks order,
 * as members are written in the order their keys were first added. The last test leaves JSON aside
 * and runs the dictionary next to a plain vector that serves as the model of correct behaviour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/json/JsonConvert.h"
#include "tests/json/JsonTestRecords.h"

using engine::JsonConvert;
using jsontest::Category;
using jsontest::Stats;

TEST(JsonDictionary, CategoryStatsFormatIsExact) {
    Stats stats;
    EXPECT_EQ(JsonConvert::SerializeObject(stats), "{}");
    stats["cat"].videoStats["prank_1"].watched = false;
    EXPECT_EQ(JsonConvert::SerializeObject(stats), R"({"cat":{"videoStats":{"prank_1":{"watched":false}}}})");
    stats["cat"].videoStats["prank_0"].watched = true;
    // Merely naming a key inserts it, and an entry without videos is still written, with an empty
    // videoStats.
    stats["7"];
    EXPECT_EQ(JsonConvert::SerializeObject(stats),
              R"({"cat":{"videoStats":{"prank_1":{"watched":false},"prank_0":{"watched":true}}},"7":{"videoStats":{}}})");
}

TEST(JsonDictionary, WritingOverAReusedBufferGivesTheSameText) {
    Stats stats;
    for (int i = 0; i < 100; ++i) stats["cat"].videoStats["prank_" + std::to_string(i)].watched = i % 3 == 0;
    // The first text is longer than this leftover and the second far shorter than the first, so
    // the buffer is tried both growing and shrinking.
    std::string buffer = "left over from an earlier, longer text that must not show";
    JsonConvert::SerializeObject(stats, buffer);
    EXPECT_EQ(buffer, JsonConvert::SerializeObject(stats));
    Stats fewer;
    fewer["cat"];
    JsonConvert::SerializeObject(fewer, buffer);
    EXPECT_EQ(buffer, R"({"cat":{"videoStats":{}}})");
}

TEST(JsonDictionary, InsertionOrderSurvivesARoundTrip) {
    // Keys in an order no sorted or hashed container would keep.
    Stats stats;
    for (int i = 0; i < 5000; ++i) {
        // 7919 and 5000 share no factor, so k takes each value from 0 to 4999 once, in a scattered
        // order: 0, 2919, 838 and so on.
        const int k = (i * 7919) % 5000;
        stats[std::to_string(k % 3)].videoStats["prank_" + std::to_string(k)].watched = k % 2 == 0;
    }
    const std::string text = JsonConvert::SerializeObject(stats);
    auto back = JsonConvert::DeserializeObject<Stats>(text);
    ASSERT_TRUE(back.value) << back.error;
    EXPECT_TRUE(*back.value == stats);
    EXPECT_EQ(JsonConvert::SerializeObject(*back.value), text);
}

TEST(JsonDictionary, RepeatedMembersKeepFirstPlaceAndLastValue) {
    for (int filler : {0, 40}) {  // below and above the parser's linear-scan size
        // The outer object stays open here; the fillers follow and the last piece closes it.
        std::string text = R"({"a":{"videoStats":{"x":{"watched":true}}})";
        for (int i = 0; i < filler; ++i) text += ",\"f" + std::to_string(i) + "\":{}";
        text += R"(,"b":{},"a":{"videoStats":{"y":{"watched":false}}}})";
        auto read = JsonConvert::DeserializeObject<Stats>(text);
        ASSERT_TRUE(read.value) << read.error;
        // The second "a" adds no entry: with 40 fillers the count is 42, for a, b and the fillers.
        ASSERT_EQ(read.value->Count(), static_cast<std::size_t>(filler + 2));
        EXPECT_EQ(read.value->begin()->first, "a");
        const Category* a = read.value->Find("a");
        ASSERT_NE(a, nullptr);
        // The later value replaces the earlier one whole; the two are not merged.
        EXPECT_FALSE(a->videoStats.ContainsKey("x"));
        EXPECT_TRUE(a->videoStats.ContainsKey("y"));
    }
}

TEST(JsonDictionary, RemoveKeepsTheOrderOfTheRest) {
    engine::Dictionary<std::string, int> d;
    // The right side of an assignment is evaluated first, so Count() does not include the new key
    // yet: c=0, a=1, d=2, b=3.
    for (const char* k : {"c", "a", "d", "b"}) d[k] = static_cast<int>(d.Count());
    EXPECT_FALSE(d.TryAdd("a", 9));
    EXPECT_TRUE(d.Remove("a"));
    EXPECT_FALSE(d.Remove("a"));
    // A key added again after removal goes to the end, not back to its old place.
    d["a"] = 7;
    EXPECT_EQ(JsonConvert::SerializeObject(d), R"({"c":0,"d":2,"b":3,"a":7})");
    ASSERT_NE(d.Find("b"), nullptr);
    // Removing "a" moved "b" from fourth to third place, and the lookup has to follow that move.
    EXPECT_EQ(*d.Find("b"), 3);
}

// Many keys, so the index grows and probe runs collide, and removals from anywhere: every key
// is still found under its value and the order is that of insertion.
TEST(JsonDictionary, ManyInsertionsAndRemovalsKeepLookupsAndOrder) {
    engine::Dictionary<std::string, int> d;
    std::vector<std::pair<std::string, int>> expected;
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int i = 0; i < 5000; ++i) {
        // With 3000 possible keys over 5000 steps, many steps hit a key that is already present or
        // already removed.
        const std::string key = "prank_" + std::to_string(random() % 3000);
        auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == key; });
        if (i % 3 == 2) {
            EXPECT_EQ(d.Remove(key), it != expected.end());
            if (it != expected.end()) expected.erase(it);
        } else {
            // TryAdd leaves an existing value alone, so the model too stores i only for a key it
            // lacks.
            EXPECT_EQ(d.TryAdd(key, i), it == expected.end());
            if (it == expected.end()) expected.emplace_back(key, i);
        }
    }
    // Must stop the test on a mismatch, because the loop below indexes expected by position.
    ASSERT_EQ(d.Count(), expected.size());
    std::size_t at = 0;
    for (const auto& [key, value] : d) {
        EXPECT_EQ(key, expected[at].first);
        EXPECT_EQ(value, expected[at].second);
        ++at;
    }
    for (const auto& [key, value] : expected) {
        ASSERT_NE(d.Find(key), nullptr) << key;
        EXPECT_EQ(*d.Find(key), value);
    }
    // Keys from 3000 up were never generated, so these lookups have to end without a match in a
    // well-filled index.
    for (int i = 3000; i < 3100; ++i) EXPECT_FALSE(d.ContainsKey("prank_" + std::to_string(i)));
    d.Clear();
    EXPECT_EQ(d.Find(expected.front().first), nullptr);
    d["x"] = 1;
    EXPECT_EQ(*d.Find("x"), 1);
}
