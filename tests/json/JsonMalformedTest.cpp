/*
 * Feeds empty, broken and borderline text to the JSON readers and checks the result they hand
 * back, an optional value beside an error string. DeserializeObject is used for dictionary data
 * and raw JSON, FromJson for declared records, and both report through the same two members. The
 * tests tell three outcomes apart: a value, no value with an error, and no value with an empty
 * error.
 */
#include <gtest/gtest.h>

#include "engine/json/JsonConvert.h"
#include "engine/json/JsonUtility.h"
#include "tests/json/JsonTestRecords.h"

using engine::JsonConvert;
using engine::JsonUtility;
using jsontest::Clip;
using jsontest::Stats;

// The empty error is what lets a caller tell text that holds nothing from text that is broken,
// since the value is absent in both cases.
TEST(JsonMalformed, BlankTextAndNullGiveNoValueAndNoError) {
    for (const char* text : {"", "  \n\t", "null", " null "}) {
        auto read = JsonConvert::DeserializeObject<Stats>(text);
        EXPECT_FALSE(read.value) << text;
        EXPECT_EQ(read.error, "") << text;
    }
}

TEST(JsonMalformed, TextThatIsNotJsonGivesAnError) {
    // Grammar errors and encoding errors share this table. FF cannot occur in UTF-8, and C3 opens
    // a two-byte sequence that 28 does not continue. 01 fails because JSON allows no leading zero.
    const char* cases[] = {
        "{",
        "[1,2",
        "{\"a\":1}x",
        "tru",
        "{'a':1}",
        "{\"a\":1,}",
        "\"unterminated",
        "{\"a\" 1}",
        "\xFF\xFE{}",
        "{\"bad\":\"\xC3\x28\"}",
        "01",
    };
    for (const char* text : cases) {
        auto read = JsonConvert::DeserializeObject<Stats>(text);
        EXPECT_FALSE(read.value) << text;
        EXPECT_NE(read.error, "") << text;
    }
}

TEST(JsonMalformed, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // The brackets balance, so depth is the one thing wrong with this text. The 100-level text
    // below has the same shape and must parse.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    auto read = JsonConvert::DeserializeObject<engine::Json>(deep);
    EXPECT_FALSE(read.value);
    EXPECT_NE(read.error.find("nesting deeper than"), std::string::npos) << read.error;

    const std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(JsonConvert::DeserializeObject<engine::Json>(fine).value);
}

TEST(JsonMalformed, ValuesOfTheWrongTypeNameTheirPlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The expected path starts at the outermost value and joins names with dots, with dictionary
    // keys such as prank_1 written like field names.
    const Case stats[] = {
        {R"({"cat":{"videoStats":{"prank_1":{"watched":"yes"}}}})",
         "expected a boolean at cat.videoStats.prank_1.watched, found string"},
        {R"({"cat":{"videoStats":[]}})", "expected an object at cat.videoStats, found array"},
        {R"([])", "expected an object at the top level, found array"},
        {R"("text")", "expected an object at the top level, found string"},
    };
    for (const auto& c : stats) {
        auto read = JsonConvert::DeserializeObject<Stats>(c.text);
        EXPECT_FALSE(read.value) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
    }
    // Numbers that do not fit are reported, not wrapped or cut: 3000000000 is above 2147483647,
    // -2147483649 is one below the minimum, and 3.5 has a fraction.
    const Case clips[] = {
        {R"({"laughers":"3"})", "expected a 32-bit integer at laughers, found string"},
        {R"({"laughers":3000000000})", "expected a 32-bit integer at laughers, found number"},
        {R"({"laughers":-2147483649})", "expected a 32-bit integer at laughers, found number"},
        {R"({"laughers":3.5})", "expected a 32-bit integer at laughers, found number"},
        {R"({"laughers":1e300})", "expected a 32-bit integer at laughers, found number"},
        {R"({"link":5})", "expected a string at link, found number"},
    };
    for (const auto& c : clips) {
        auto read = JsonUtility::FromJson<Clip>(c.text);
        EXPECT_FALSE(read.value) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
    }
    // List positions in the path count from zero, so the second element is clips[1]. The empty
    // first element passes.
    auto list = JsonUtility::FromJson<jsontest::Mixed>(R"({"clips":[{},{"laughers":true}]})");
    EXPECT_EQ(list.error, "expected a 32-bit integer at clips[1].laughers, found boolean");
}

TEST(JsonMalformed, IntegersAtTheLimitsAreAccepted) {
    auto read = JsonUtility::FromJson<Clip>(R"({"laughers":2147483647,"notLaughers":-2147483648})");
    ASSERT_TRUE(read.value) << read.error;
    EXPECT_EQ(read.value->laughers, 2147483647);
    // Spelled as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign is
    // applied after the literal has its type.
    EXPECT_EQ(read.value->notLaughers, -2147483647 - 1);
    // 256 is one past the largest uint8_t, 255.
    auto small = JsonUtility::FromJson<jsontest::Mixed>(R"({"small":256})");
    EXPECT_EQ(small.error, "expected an unsigned 8-bit integer at small, found number");
}
