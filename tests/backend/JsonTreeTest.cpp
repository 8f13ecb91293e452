/*
 * Tests how JSON values are brought into the stored form and rendered back, as a value and as
 * text, and how a tree changes when children are removed. Most cases pass through Normalize first,
 * which also refuses keys and depths that can't be stored.
 */
#include "backend/JsonTree.h"

#include <gtest/gtest.h>

namespace snortlock::backend {
namespace {

TEST(JsonTreeTest, StoresArraysAsObjectsAndRendersThemBack) {
    // Whether an object comes back as an array depends on its keys. Keys 0 and 2 fill two of three
    // places and give an array with a null in the gap, while 0 and 9 would leave eight gaps and
    // stay an object. "01" is not a plain index. Nulls and empty containers vanish, and a value
    // made only of them becomes null.
    const std::vector<std::pair<Json, Json>> cases = {
        {Json::parse(R"([1,2,3])"), Json::parse(R"([1,2,3])")},
        {Json::parse(R"({"0":"a","2":"c"})"), Json::parse(R"(["a",null,"c"])")},
        {Json::parse(R"({"0":"a","9":"j"})"), Json::parse(R"({"0":"a","9":"j"})")},
        {Json::parse(R"({"1718827733215":1})"), Json::parse(R"({"1718827733215":1})")},
        {Json::parse(R"({"01":1})"), Json::parse(R"({"01":1})")},
        {Json::parse(R"({"a":null,"b":{},"c":[null]})"), Json()},
        {Json::parse(R"([{"x":1},{"x":2}])"), Json::parse(R"([{"x":1},{"x":2}])")},
    };
    for (const auto& [written, rendered] : cases) {
        SCOPED_TRACE(written.dump());
        EXPECT_EQ(JsonTree::Render(JsonTree::Normalize(written)), rendered);
    }
}

// A large read is written straight from the stored form: the same text as rendering, then
// dumping, whatever the value.
TEST(JsonTreeTest, RenderedTextIsTheDumpOfTheRenderedValue) {
    // Chosen for where a hand-written writer could differ from dump: the largest unsigned 64-bit
    // number, control characters, quotes in keys, multibyte UTF-8, and objects that may turn into
    // arrays at several depths.
    const std::vector<Json> values = {
        Json(),
        Json(42),
        Json(-7),
        Json(18446744073709551615u),
        Json(1.25),
        Json(true),
        Json("quote \" back \\ line \n tab \t ctrl \x01 caf\xC3\xA9"),
        Json("\b\f\r\x1f\x7f / \xF0\x9F\x98\x80"),
        Json::parse(R"([1, null, {"a": [true, false]}, "x"])"),
        Json::parse(R"({"0": 1, "2": 3})"),
        Json::parse(R"({"0": 1, "5": 3})"),
        Json::parse(R"({"1": "a", "x": {"0": {"0": {"k\"ey": 2}}}, "b": 1e300})"),
    };
    for (const Json& value : values) {
        SCOPED_TRACE(value.dump());
        Json stored = JsonTree::Normalize(value);
        std::string text = JsonTree::RenderText(stored);
        EXPECT_EQ(text, JsonTree::Render(stored).dump());
        // The tag computed from the text must equal the one computed from the stored value, so
        // either way of reading gives a client the same tag.
        EXPECT_EQ(JsonTree::EtagOfText(text), JsonTree::Etag(stored));
    }
}

TEST(JsonTreeTest, RemovingTheLastChildPrunesEmptyParents) {
    JsonTree tree;
    tree.Set(*DbPath::Parse("a/b/c"), 1);
    tree.Set(*DbPath::Parse("a/d"), 2);
    // Writing null removes c. That leaves b empty, so b goes too, while a stays because it still
    // holds d.
    tree.Set(*DbPath::Parse("a/b/c"), Json());
    EXPECT_EQ(tree.Root(), Json::parse(R"({"a":{"d":2}})"));
    tree.Set(*DbPath::Parse("a/d"), Json());
    EXPECT_TRUE(tree.Root().is_null());
}

TEST(JsonTreeTest, RefusesKeysAndDepthsTheDatabaseCannotHold) {
    // The last text hides the bad key one level down, so the check has to reach nested objects.
    for (const char* text : {R"({"a/b":1})", R"({"a.b":1})", R"({"":1})", R"({"x":{"[":1}})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(JsonTree::Normalize(Json::parse(text)), BadValue);
    }
    Json deep = 1;
    // Wraps the number in two more objects than kMaxDepth, which puts it past the limit.
    for (int i = 0; i < JsonTree::kMaxDepth + 2; ++i) deep = Json{{"k", deep}};
    EXPECT_THROW(JsonTree::Normalize(deep), BadValue);
}

}  // namespace
}  // namespace snortlock::backend
