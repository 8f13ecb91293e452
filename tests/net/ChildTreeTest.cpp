/*
 * Checks how a stream's put and patch events become child events, how writes through MutableData
 * reach the shared tree, and which keys and paths JsonPath accepts. The ChildTree tests feed
 * parsed JSON to Put or Patch and compare the returned changes, flattened by Describe, with a
 * literal string. A tree keeps its state between calls, so each expected string depends on the
 * calls before it.
 */
#include "engine/net/realtime/ChildTree.h"

#include <gtest/gtest.h>

#include "engine/net/realtime/JsonPath.h"
#include "engine/net/realtime/MutableData.h"

using namespace engine::realtime;
using nlohmann::json;

namespace {

// Each entry ends in a space, so an expected string does too, and an empty string means no change
// was raised.
std::string Describe(const std::vector<ChildChange>& changes) {
    std::string text;
    for (const auto& c : changes) {
        const char* type = c.type == ChildEventType::Added ? "+" : c.type == ChildEventType::Changed ? "~" : "-";
        text += std::string(type) + c.key + "=" + c.rawJson + " ";
        // The document handed along with the text holds the same value.
        if (!c.value || c.value->dump() != c.rawJson) text += "(document differs) ";
    }
    return text;
}

}  // namespace

TEST(ChildTree, StreamEventsBecomeChildEvents) {
    ChildTree tree;
    struct Step {
        const char* kind;
        const char* path;
        const char* data;
        const char* expected;
    };
    // The rows run in order on one tree: the repeated 5 for /a/x is silent because an earlier row
    // stored it, and a removal carries the child's last value.
    const Step steps[] = {
        {"put", "/", R"({"a":{"x":1},"b":2})", "+a={\"x\":1} +b=2 "},
        {"put", "/c", R"({"y":true})", "+c={\"y\":true} "},
        {"put", "/a/x", "5", "~a={\"x\":5} "},
        {"put", "/a/z/deep", "\"d\"", "~a={\"x\":5,\"z\":{\"deep\":\"d\"}} "},
        {"put", "/a/x", "5", ""},  // the same value: nothing to say
        {"patch", "/", R"({"b":null,"d":1,"c/y":false})", "-b=2 ~c={\"y\":false} +d=1 "},
        {"patch", "/a", R"({"x":null,"z":null})", "-a={\"x\":5,\"z\":{\"deep\":\"d\"}} "},
        {"put", "/c/y", "null", "-c={\"y\":false} "},
        {"put", "/", "null", "-d=1 "},
        {"put", "/", "{}", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.kind) + " " + step.path + " " + step.data);
        auto changes = std::string(step.kind) == "put" ? tree.Put(step.path, json::parse(step.data))
                                                       : tree.Patch(step.path, json::parse(step.data));
        EXPECT_EQ(Describe(changes), step.expected);
    }
}

TEST(ChildTree, ASnapshotAfterAReconnectRaisesOnlyWhatChanged) {
    ChildTree tree;
    tree.Put("/", json::parse(R"({"keep":1,"change":{"v":1},"gone":3})"));
    auto changes = tree.Put("/", json::parse(R"({"keep":1,"change":{"v":2},"new":4})"));
    // A put on the root is compared with what the tree holds: keep is equal and stays silent, and
    // the removal comes before the change and the addition.
    EXPECT_EQ(Describe(changes), "-gone=3 ~change={\"v\":2} +new=4 ");
    EXPECT_TRUE(tree.Put("/", json::parse(R"({"keep":1,"change":{"v":2},"new":4})")).empty());
}

TEST(MutableData, ChildViewsReadAndWriteTheSharedTree) {
    MutableData data(json::parse(R"({"laughers":5,"notLaughers":2})"));
    EXPECT_EQ(data.Child("/laughers").Value(), 5);
    data.Child("/laughers").SetValue(6);
    data.Child("extra/deep").SetValue("x");
    EXPECT_EQ(data.Root(), json::parse(R"({"laughers":6,"notLaughers":2,"extra":{"deep":"x"}})"));
    // Clearing the one value under extra takes extra away too, so no empty object is left behind.
    data.Child("extra/deep").SetValue(nullptr);
    EXPECT_FALSE(data.HasChild("extra"));
    MutableData empty(nullptr);
    EXPECT_TRUE(empty.Value().is_null());
    empty.Child("a").SetValue(1);
    EXPECT_EQ(empty.Root(), json::parse(R"({"a":1})"));
}

TEST(JsonPath, KeysFromOutsideCannotEscapeTheirNode) {
    for (const char* bad : {"", ".", "..", "a.b", "a#", "$x", "[0]", "a/b", "tab\t"}) EXPECT_FALSE(JsonPath::IsValidKey(bad)) << bad;
    EXPECT_TRUE(JsonPath::IsValidKey("prank_000000000001"));
    EXPECT_FALSE(JsonPath::IsValidPath("votes/../admin"));
    EXPECT_TRUE(JsonPath::IsValidPath("/votes//1718827733215/"));
}
