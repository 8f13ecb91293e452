/*
 * Checks how JSON values are normalized for storage, rendered back and pruned, without starting a
 * server. Arrays are stored as objects with index keys, so rendering has to decide which objects
 * become arrays again.
 */
#include <gtest/gtest.h>

#include "backend/JsonTree.h"

namespace snortlock::backend {
namespace {

TEST(JsonTreeTest, StoresArraysAsObjectsAndRendersThemBack) {
    // Keys 0 and 2 render as an array with a null gap, while 0 and 9 are too sparse and stay an
    // object. "01" is not a plain index. Nulls and empty containers vanish, here leaving nothing
    // at all.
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

TEST(JsonTreeTest, RemovingTheLastChildPrunesEmptyParents) {
    JsonTree tree;
    tree.Set(*DbPath::Parse("a/b/c"), 1);
    tree.Set(*DbPath::Parse("a/d"), 2);
    // Removing c empties b, which goes too, while a survives because it still holds d.
    tree.Set(*DbPath::Parse("a/b/c"), Json());
    EXPECT_EQ(tree.Root(), Json::parse(R"({"a":{"d":2}})"));
    tree.Set(*DbPath::Parse("a/d"), Json());
    EXPECT_TRUE(tree.Root().is_null());
}

TEST(JsonTreeTest, RefusesKeysAndDepthsTheDatabaseCannotHold) {
    for (const char* text : {R"({"a/b":1})", R"({"a.b":1})", R"({"":1})", R"({"x":{"[":1}})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(JsonTree::Normalize(Json::parse(text)), BadValue);
    }
    Json deep = 1;
    // Wraps the number in kMaxDepth + 2 objects, which is past the limit.
    for (int i = 0; i < JsonTree::kMaxDepth + 2; ++i) deep = Json{{"k", deep}};
    EXPECT_THROW(JsonTree::Normalize(deep), BadValue);
}

}  // namespace
}  // namespace snortlock::backend
