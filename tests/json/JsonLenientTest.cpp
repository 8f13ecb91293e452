/*
 * Checks the forgiving JSON reader on a table of games, as used for data whose fields may have the
 * wrong type. Scalars are accepted as text, a value with no sensible reading is dropped and its
 * path reported, and the rest of the record is kept. A top level that is not an object, or text
 * that breaks off, still gives no value.
 */
#include "engine/json/JsonLenient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lenienttest {

struct Video {
    std::string uniqueKey;
    std::string url;
};
struct Game {
    std::string title;
    std::string identifierAndroid;
    std::vector<Video> videos;
    bool featured = false;
};
// Lists the members that JSON names are matched to. A name outside the list, such as "extra"
// below, is ignored without being reported as skipped.
SNORTLOCK_JSON_RECORD(Video, uniqueKey, url)
SNORTLOCK_JSON_RECORD(Game, title, identifierAndroid, videos, featured)

}  // namespace lenienttest

namespace {

using engine::JsonLenient;
using Table = engine::Dictionary<std::string, lenienttest::Game>;

TEST(JsonLenient, NumbersAndBooleansReadAsTextAndOnlyWhatHasNoReadingIsLeftOut) {
    struct Case {
        const char* json;
        std::string title;                  // of game "a"
        std::vector<std::string> urls;      // of game "a"
        std::vector<std::string> skipped;
    };
    // Paths join member names with dots and give list positions from zero. In the longest videos
    // case 7 is read as "7", the bare 3 is dropped, and the last element keeps its url but loses
    // uniqueKey. Two videos remain, yet the path says videos[2], because it counts positions in
    // the JSON and not in the result.
    const Case cases[] = {
        {R"({"a": {"title": 5}})", "5", {}, {}},
        {R"({"a": {"title": 1.5}})", "1.5", {}, {}},
        {R"({"a": {"title": true}})", "true", {}, {}},
        {R"({"a": {"title": "Sky Run", "identifierAndroid": {"id": 1}}})", "Sky Run", {}, {"a.identifierAndroid"}},
        {R"({"a": {"title": ["x"], "videos": [{"url": "u"}]}})", "", {"u"}, {"a.title"}},
        {R"({"a": {"title": "T", "videos": "not a list"}})", "T", {}, {"a.videos"}},
        {R"({"a": {"title": "T", "videos": [{"url": 7}, 3, {"url": "u", "uniqueKey": {}}]}})", "T", {"7", "u"},
         {"a.videos[1]", "a.videos[2].uniqueKey"}},
        {R"({"a": {"title": "T", "featured": "yes"}, "b": 4})", "T", {}, {"a.featured", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> skipped;
        auto read = JsonLenient::DeserializeObject<Table>(c.json, skipped);
        ASSERT_TRUE(read.value) << read.error;
        const lenienttest::Game* a = read.value->Find("a");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->title, c.title);
        std::vector<std::string> urls;
        for (const auto& video : a->videos) urls.push_back(video.url);
        EXPECT_EQ(urls, c.urls);
        EXPECT_EQ(skipped, c.skipped);
        // The entry "b" with the value 4 is left out altogether instead of being added as an empty
        // game.
        EXPECT_EQ(read.value->Find("b"), nullptr);
    }
}

TEST(JsonLenient, ATopLevelOfTheWrongShapeIsStillRefusedAndAWellTypedOneReadsAsStrictly) {
    std::vector<std::string> skipped;
    // A list, a bare string and an object that breaks off after its first key.
    for (const char* bad : {"[1, 2]", "\"text\"", "{\"a\": "}) {
        auto read = JsonLenient::DeserializeObject<Table>(bad, skipped);
        EXPECT_FALSE(read.value) << bad;
        EXPECT_FALSE(read.error.empty()) << bad;
    }
    EXPECT_FALSE(JsonLenient::DeserializeObject<Table>("null", skipped).value);
    // One skipped list is passed to all the reads in this test and is empty at the end, so neither
    // the refusals nor the unknown member leave a path in it.
    auto read = JsonLenient::DeserializeObject<Table>(R"({"a": {"title": "T", "extra": 7}})", skipped);
    ASSERT_TRUE(read.value);
    EXPECT_EQ(read.value->Find("a")->title, "T");
    EXPECT_TRUE(skipped.empty());
}

}  // namespace
