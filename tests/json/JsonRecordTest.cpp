/*
 * Checks the text that ToJson produces for declared records and that FromJson turns it back into
 * the same data. Most tests build a record, compare its exact JSON and then read that JSON again,
 * so the writer and the reader are held to one format. Strings, numbers at the edge of their
 * types, non-finite floats and absent members get cases of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/json/JsonUtility.h"
#include "tests/json/JsonTestRecords.h"

using engine::JsonUtility;
using jsontest::Clip;
using jsontest::Mixed;
using jsontest::Mood;

TEST(JsonRecord, WritesFieldsInDeclarationOrderWithoutBlanks) {
    Clip clip{"https://clips.example/a b.mp4", 3, -7};
    EXPECT_EQ(JsonUtility::ToJson(clip), R"({"link":"https://clips.example/a b.mp4","laughers":3,"notLaughers":-7})");
    EXPECT_EQ(JsonUtility::ToJson(Clip{}), R"({"link":"","laughers":0,"notLaughers":0})");
}

TEST(JsonRecord, NestedRecordsListsAndEnums) {
    Mixed m;
    m.on = true;
    // Both 0.1f and the double 0.1 must be written as 0.1. A float widened to double first would
    // come out as 0.10000000149011612.
    m.ratio = 0.1f;
    m.precise = 0.1;
    // The magnitude is 2^53 + 1, the first whole number a double cannot hold. Passing through a
    // double would turn it into -9007199254740992.
    m.big = -9007199254740993;
    m.small = 255;
    m.mood = Mood::Roaring;
    m.numbers = {1, -2, 3};
    m.clip = {"x", 1, 2};
    m.clips = {{"a", 0, 1}, {"b", 2, 3}};
    const std::string text = JsonUtility::ToJson(m);
    EXPECT_EQ(text,
              R"({"on":true,"ratio":0.1,"precise":0.1,"big":-9007199254740993,"small":255,"mood":2,)"
              R"("numbers":[1,-2,3],"clip":{"link":"x","laughers":1,"notLaughers":2},)"
              R"("clips":[{"link":"a","laughers":0,"notLaughers":1},{"link":"b","laughers":2,"notLaughers":3}]})");
    auto back = JsonUtility::FromJson<Mixed>(text);
    ASSERT_TRUE(back.value) << back.error;
    // Mixed has no comparison operator, so the round trip is judged by writing the copy again. The
    // enum travels as its number, here 2 for Roaring.
    EXPECT_EQ(JsonUtility::ToJson(*back.value), text);
    EXPECT_EQ(back.value->ratio, 0.1f);
    EXPECT_EQ(back.value->big, -9007199254740993);
}

TEST(JsonRecord, StringsAreEscapedAndComeBackExactly) {
    struct Case {
        std::string value;
        std::string written;
    };
    const Case cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"line\nfeed\ttab\r\b\f", R"("line\nfeed\ttab\r\b\f")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {"ünï 🎉 ضحك", "\"ünï 🎉 ضحك\""},
        {"</script>", "\"</script>\""},
    };
    for (const auto& c : cases) {
        Clip clip{c.value, 0, 0};
        const std::string text = JsonUtility::ToJson(clip);
        EXPECT_EQ(text, "{\"link\":" + c.written + ",\"laughers\":0,\"notLaughers\":0}");
        auto back = JsonUtility::FromJson<Clip>(text);
        ASSERT_TRUE(back.value) << back.error;
        EXPECT_EQ(back.value->link, c.value);
    }
}

TEST(JsonRecord, EscapesAreFoundAtEveryPlaceInALongString) {
    // Plain text is skipped eight bytes at a time; a byte that needs care in any lane of a
    // word, or in the tail, must still be seen.
    const std::pair<std::string, std::string> specials[] = {
        {"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {std::string(1, '\0'), "\\u0000"},
        {"\x1f", "\\u001f"}, {"\x7f", "\x7f"}, {"é", "é"}, {"\xff", "\uFFFD"},
    };
    const std::string plain(23, 'p');
    // 0x7f and é come out as they went in, while a lone 0xff is not UTF-8 and becomes U+FFFD. The
    // null is built with a length because a plain literal would end at it and give an empty
    // string.
    for (const auto& [value, written] : specials) {
        // The range includes plain.size(), which puts the value at the very end. A one-byte value
        // makes a 24-byte string, three words of eight; at 10, for example, it is the third byte
        // of the second word.
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            Clip clip{plain.substr(0, at) + value + plain.substr(at), 0, 0};
            const std::string expected = "\"" + plain.substr(0, at) + written + plain.substr(at) + "\"";
            EXPECT_EQ(JsonUtility::ToJson(clip), "{\"link\":" + expected + ",\"laughers\":0,\"notLaughers\":0}")
                << "at " << at;
        }
    }
}

// The literal below is split because a \x escape swallows the hex digits that follow it, and b, c
// and d are hex digits.
TEST(JsonRecord, InvalidUtf8IsWrittenAsReplacementCharacter) {
    // A lone continuation byte, a truncated sequence, an overlong form and a surrogate.
    Clip clip{std::string("a\x80" "b\xE2\x82" "c\xC0\xAF" "d\xED\xA0\x80", 12), 0, 0};
    const std::string text = JsonUtility::ToJson(clip);
    auto back = JsonUtility::FromJson<Clip>(text);
    ASSERT_TRUE(back.value) << back.error << " in " << text;
    // Each bad byte gets its own mark: one for 80, two for E2 82, two for C0 AF and three for ED
    // A0 80.
    EXPECT_EQ(back.value->link, "a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFD");
}

TEST(JsonRecord, FloatsUseShortestTextAndKeepNonFiniteValues) {
    struct Case {
        float value;
        std::string written;
    };
    // A whole number keeps a ".0". JSON has no number for infinity, so it is written as a string
    // that the reader accepts for a float field.
    const Case cases[] = {{0.1f, "0.1"}, {1.0f, "1.0"}, {-2.5f, "-2.5"}, {1e-7f, "1e-07"}, {3e38f, "3e+38"},
                          {INFINITY, "\"Infinity\""}, {-INFINITY, "\"-Infinity\""}};
    for (const auto& c : cases) {
        Mixed m;
        m.ratio = c.value;
        const std::string text = JsonUtility::ToJson(m);
        // The comma in the searched text ends the number, so 0.1 cannot match the start of a
        // longer one.
        EXPECT_NE(text.find("\"ratio\":" + c.written + ","), std::string::npos) << text;
        auto back = JsonUtility::FromJson<Mixed>(text);
        ASSERT_TRUE(back.value) << back.error;
        EXPECT_EQ(back.value->ratio, c.value);
    }
    Mixed nan;
    nan.ratio = NAN;
    auto back = JsonUtility::FromJson<Mixed>(JsonUtility::ToJson(nan));
    ASSERT_TRUE(back.value) << back.error;
    // NaN is unequal to itself, so it cannot go through the table's equality check.
    EXPECT_TRUE(std::isnan(back.value->ratio));
}

TEST(JsonRecord, ReadingFillsPresentMembersAndKeepsDefaultsForTheRest) {
    auto read = JsonUtility::FromJson<Clip>(R"({"extra":{"deep":[1,2]},"laughers":5,"notLaughers":null})");
    ASSERT_TRUE(read.value) << read.error;
    // An absent link and a null notLaughers both keep the member's initial value, and the unknown
    // member extra is skipped with its nested content.
    EXPECT_EQ(read.value->link, "");
    EXPECT_EQ(read.value->laughers, 5);
    EXPECT_EQ(read.value->notLaughers, 0);

    // Whitespace between tokens is fine on the way in.
    read = JsonUtility::FromJson<Clip>(" {\n \"link\" : \"z\" ,\t\"laughers\":2.0 } ");
    ASSERT_TRUE(read.value) << read.error;
    EXPECT_EQ(read.value->link, "z");
    // 2.0 is accepted for an integer because it has no fraction, unlike the 3.5 refused in
    // JsonMalformedTest.cpp.
    EXPECT_EQ(read.value->laughers, 2);
}
