#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Utf8Test, DecodesValidTextWithByteOffsets) {
    auto d = Utf8::Decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a é € 😀
    EXPECT_EQ(d.chars, (std::vector<char32_t>{'a', 0xE9, 0x20AC, 0x1F600}));
    EXPECT_EQ(d.byteOffsets, (std::vector<std::uint32_t>{0, 1, 3, 6, 10}));
    EXPECT_EQ(Utf8::Encode(d.chars), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8Test, EveryInvalidSequenceBecomesOneReplacement) {
    const char32_t R = Utf8::Replacement;
    struct Case {
        std::string bytes;
        std::vector<char32_t> chars;
    } cases[] = {
        {"\x80", {R}},                              // stray continuation
        {"\xC3", {R}},                              // truncated at the end
        {"\xC3x", {R, 'x'}},                        // truncated before an ASCII char
        {"\xC0\xAF", {R}},                          // overlong '/'
        {"\xED\xA0\x80", {R}},                      // UTF-16 surrogate
        {"\xF4\x90\x80\x80", {R}},                  // above U+10FFFF
        {"\xFF\xFEz", {R, R, 'z'}},                 // never valid bytes
        {"\xE2\x82", {R}},                          // truncated three-byte
        {std::string("a\0b", 3), {'a', 0, 'b'}},    // NUL is a char like any other
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8::Decode(c.bytes).chars, c.chars) << testing::PrintToString(c.bytes);
    std::string out;
    Utf8::Append(out, 0xD800);
    EXPECT_EQ(out, "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace engine
