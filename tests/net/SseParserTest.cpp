/*
 * Feeds server-sent event text to a parser and checks what reaches its sink. ParseInChunks cuts
 * the text into pieces, feeds them in order and collects the events, so a test can compare
 * different cuts or see that an unfinished event yields nothing.
 */
#include "engine/net/SseParser.h"

#include <gtest/gtest.h>

using engine::net::SseEvent;
using engine::net::SseParser;

namespace {

std::vector<SseEvent> ParseInChunks(const std::string& text, std::size_t chunk) {
    std::vector<SseEvent> events;
    SseParser parser([&](const SseEvent& e) {
        events.push_back(e);
        return true;
    });
    for (std::size_t i = 0; i < text.size(); i += chunk) parser.Feed(std::string_view(text).substr(i, chunk));
    return events;
}

}  // namespace

TEST(SseParser, SameEventsWhateverTheChunking) {
    // Mixes LF, CRLF and lone CR line ends; one-byte chunks split each CRLF, which must still
    // count as one line end, or an event would finish early.
    const std::string stream =
        "event: put\ndata: {\"path\":\"/\",\"data\":{\"a\":1}}\n\n"
        ": a comment\r\n"
        "event: patch\r\ndata: {\"path\":\"/a\",\r\ndata: \"data\":{}}\r\n\r\n"
        "event: keep-alive\rdata: null\r\r"
        "data: no name\n\n";
    for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), stream.size()}) {
        SCOPED_TRACE(chunk);
        auto events = ParseInChunks(stream, chunk);
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[0].event, "put");
        EXPECT_EQ(events[0].data, "{\"path\":\"/\",\"data\":{\"a\":1}}");
        EXPECT_EQ(events[1].event, "patch");
        EXPECT_EQ(events[1].data, "{\"path\":\"/a\",\n\"data\":{}}");
        EXPECT_EQ(events[2].event, "keep-alive");
        EXPECT_EQ(events[2].data, "null");
        EXPECT_EQ(events[3].event, "message");
        EXPECT_EQ(events[3].data, "no name");
    }
}

TEST(SseParser, AnEventCutMidLineWaitsForItsEnd) {
    auto events = ParseInChunks("event: put\ndata: {\"pa", 100);
    EXPECT_TRUE(events.empty());
}

TEST(SseParser, StopsWhenAnEventOutgrowsTheLimitOrTheSinkRefuses) {
    SseParser small([](const SseEvent&) { return true; }, 16);
    // No line end arrives here, so the limit of 16 must also hold for an unfinished line.
    EXPECT_FALSE(small.Feed("data: " + std::string(64, 'x')));
    EXPECT_TRUE(small.Failed());
    // Failure lasts: later input is refused too.
    EXPECT_FALSE(small.Feed("\n\n"));

    SseParser refusing([](const SseEvent&) { return false; });
    EXPECT_FALSE(refusing.Feed("data: 1\n\ndata: 2\n\n"));
}
