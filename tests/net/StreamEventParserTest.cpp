#include "engine/net/realtime/StreamEventParser.h"

#include <gtest/gtest.h>

#include <string>

using engine::realtime::StreamEventParser;
using nlohmann::json;

namespace {

std::string Nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

}  // namespace

// The document is the one nlohmann's parser gives, value and number kinds alike, whichever
// parser read it.
TEST(StreamEventParser, GivesTheDocumentOfNlohmannsParser) {
    const std::string texts[] = {
        R"({"path":"/","data":{"b":{"url":"u","n":3},"a":[1,-2,2.5,true,null,"ضحك 🎉"]}})",
        R"({"n":0,"neg":-7,"big":18446744073709551615,"f":1.0,"e":1e300,"esc":"\"\\\/\b\n\u0001"})",
        R"({"huge":123456789012345678901234567890})",  // beyond 64 bits: a double
        R"({"k":1,"k":2})",                             // a repeated member keeps its last value
        Nested(256),                                    // as deep as a document may be
        "\"text\"",
        "null",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        const json expected = json::parse(text);
        const json parsed = StreamEventParser::Parse(text);
        EXPECT_EQ(parsed, expected);
        EXPECT_EQ(parsed.dump(), expected.dump());
        if (parsed.is_object() && parsed.contains("n")) {
            EXPECT_EQ(parsed["n"].type(), expected["n"].type());
            EXPECT_EQ(parsed["neg"].type(), expected["neg"].type());
        }
    }
}

TEST(StreamEventParser, InvalidTextIsDiscarded) {
    for (const char* text : {"", "{", R"({"a":})", "{\"a\":\"\xff\"}", "[1,2]]", "nul"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(StreamEventParser::Parse(text).is_discarded());
    }
}

// Deeper than the limit is refused whichever parser would have read it, so nothing after the
// parser walks a document deep enough to exhaust the stack.
TEST(StreamEventParser, ADocumentDeeperThanTheLimitIsDiscarded) {
    for (int depth : {257, 2000, 60000}) {
        SCOPED_TRACE(depth);
        EXPECT_TRUE(StreamEventParser::Parse(Nested(depth)).is_discarded());
        EXPECT_TRUE(StreamEventParser::Parse(R"({"path":"/","data":{"a":)" + Nested(depth) + "}}").is_discarded());
    }
}
