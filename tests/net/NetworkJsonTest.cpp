/*
 * Checks the nesting limit for JSON from the network: 256 levels pass, 257 do not, and a text over
 * the limit is discarded by the parser too.
 */
#include "engine/net/NetworkJson.h"

#include <gtest/gtest.h>

#include <string>

using engine::net::ParseNetworkJson;
using engine::net::WithinJsonDepth;

namespace {

// Nested(2) gives [[1]]. An object as the inner text adds a level of its own, so 255 brackets
// around one make 256.
std::string Nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace

TEST(NetworkJson, DepthIsCountedOutsideStringsOnly) {
    struct Case {
        std::string text;
        bool within;
    } cases[] = {
        {Nested(256), true},
        {Nested(257), false},
        {Nested(255, "{\"a\":1}"), true},
        {Nested(256, "{\"a\":1}"), false},
        {"\"" + std::string(1000, '[') + "\"", true},                    // brackets inside a string
        {"[\"\\\"" + std::string(1000, '{') + "\"]", true},              // after an escaped quote
        {Nested(200) + Nested(200), true},                               // siblings do not add up
        {std::string(60000, '[') , false},                               // malformed and deep
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(WithinJsonDepth(c.text), c.within);
        if (!c.within) EXPECT_TRUE(ParseNetworkJson(c.text).is_discarded());
    }
    // At the limit itself, parsing and dumping give the text back unchanged.
    EXPECT_EQ(ParseNetworkJson(Nested(256)).dump(), Nested(256));
}
