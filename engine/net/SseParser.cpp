/*
 * Turns text cut at arbitrary points into complete events. Feed gathers bytes in line_ until a
 * line ends, Line adds that line's field to pending_, and a blank line makes Dispatch hand the
 * event to the sink. A refusing sink or too much buffered data sets failed_, after which Feed
 * rejects all input.
 */
#include "engine/net/SseParser.h"

#include <utility>

namespace engine::net {

SseParser::SseParser(Sink sink, std::size_t maxEventBytes)
    : sink_(std::move(sink)), maxEventBytes_(maxEventBytes) {}

bool SseParser::Feed(std::string_view chunk) {
    if (failed_) return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        char c = chunk[i];
        if (c != '\n' && c != '\r') continue;
        if (c == '\n' && skipLineFeed_ && i == start && line_.empty()) {
            // The '\n' of a "\r\n" whose '\r' ended the previous chunk or line.
            skipLineFeed_ = false;
            start = i + 1;
            continue;
        }
        line_.append(chunk.substr(start, i - start));
        // Without this flag "\r\n" would read as a line end followed by a blank line, and the
        // event would be dispatched too early.
        skipLineFeed_ = c == '\r';
        start = i + 1;
        std::string line = std::move(line_);
        line_.clear();
        if (!Line(line)) return false;
    }
    if (start < chunk.size()) {
        skipLineFeed_ = false;
        line_.append(chunk.substr(start));
    }
    // Measures what is still buffered once the chunk's finished lines have been handled.
    if (line_.size() + pending_.data.size() > maxEventBytes_) {
        failed_ = true;
        error_ = "an event is larger than " + std::to_string(maxEventBytes_) + " bytes";
        return false;
    }
    return true;
}

bool SseParser::Line(std::string_view line) {
    if (line.empty()) return Dispatch();
    if (line.front() == ':') return true;  // comment
    std::string_view field = line;
    std::string_view value;
    if (auto colon = line.find(':'); colon != std::string_view::npos) {
        field = line.substr(0, colon);
        value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    }
    if (field == "event") {
        pending_.event = value;
    } else if (field == "data") {
        // Tests hasData_ and not the text, so an empty first line counts: "data:" then "data: b"
        // gives "\nb".
        if (hasData_) pending_.data += '\n';
        pending_.data.append(value);
        hasData_ = true;
    } else if (field == "id") {
        pending_.id = value;
    }
    return true;
}

bool SseParser::Dispatch() {
    // An id alone sends nothing and stays in pending_ for the next event.
    if (!hasData_ && pending_.event.empty()) return true;
    SseEvent event = std::move(pending_);
    pending_ = SseEvent{};
    hasData_ = false;
    if (event.event.empty()) event.event = "message";
    if (!sink_(event)) {
        failed_ = true;
        error_ = "the reader stopped";
        return false;
    }
    return true;
}

}  // namespace engine::net
