/*
 * Checks how rich text markup becomes plain characters plus styles. Each test feeds a string
 * through one parsing helper with a fixed base style, then compares the visible characters, and
 * where tags apply, the style each character points to.
 */
#include "engine/text/RichText.h"
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

StyledText Parse(const std::string& s, bool rich = true) {
    // The final 2 multiplies sizes given in tags, so <size=30> yields 60.
    return RichText::Parse(Utf8::Decode(s).chars, TextStyle{{255, 255, 255, 255}, false, 20}, rich, 2);
}

std::string Plain(const StyledText& t) { return Utf8::Encode(t.chars); }

TEST(RichTextTest, TagsSetColourBoldAndSizeUntilClosed) {
    StyledText t = Parse("a<color=#FF000080>b<b>c</b></color><size=30>d</size>e");
    EXPECT_EQ(Plain(t), "abcde");
    // style holds an index into styles for each visible character, not for each source character.
    const TextStyle& a = t.styles[t.style[0]];
    const TextStyle& b = t.styles[t.style[1]];
    const TextStyle& c = t.styles[t.style[2]];
    const TextStyle& d = t.styles[t.style[3]];
    EXPECT_EQ(a, t.styles[t.style[4]]);
    // Eight hex digits carry alpha last: 80 is 128.
    EXPECT_EQ(b.color, (Color32{255, 0, 0, 128}));
    EXPECT_FALSE(b.bold);
    EXPECT_TRUE(c.bold);
    EXPECT_EQ(c.color, b.color);
    EXPECT_EQ(d.size, 60);  // scaled by the size tag scale
    EXPECT_EQ(d.color, a.color);
    // Source indices skip the tags.
    EXPECT_EQ(t.sourceIndex[1], 18u);
    // The last entry is the source length, one past any character, so it marks the end.
    EXPECT_EQ(t.sourceIndex.back(), Utf8::Decode("a<color=#FF000080>b<b>c</b></color><size=30>d</size>e").chars.size());
}

TEST(RichTextTest, NestedTagsRestoreTheOuterValue) {
    StyledText t = Parse("<size=10>a<size=20>b</size>c</size>");
    EXPECT_EQ(Plain(t), "abc");
    EXPECT_EQ(t.styles[t.style[0]].size, 20);
    EXPECT_EQ(t.styles[t.style[1]].size, 40);
    // Closing the inner tag returns to 10 * 2 = 20.
    EXPECT_EQ(t.styles[t.style[2]].size, 20);
}

TEST(RichTextTest, MalformedUnknownAndUnmatchedTagsStayText) {
    for (const char* s : {"<i>x</i>", "</b>", "<color=red>x", "<color=#12345>x", "<size=-3>x", "<size=abc>", "a < b > c",
                          "<b", "<<b>>", "<color=#GGGGGG>"}) {
        StyledText t = Parse(s);
        std::string expected = s;
        if (expected == "<<b>>") expected = "<>";  // the inner <b> is a tag
        EXPECT_EQ(Plain(t), expected) << s;
    }
    // With rich off, even well-formed tags stay text.
    EXPECT_EQ(Plain(Parse("<b>x</b>", false)), "<b>x</b>");
}

}  // namespace
}  // namespace engine
