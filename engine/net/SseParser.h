#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine::net {

struct SseEvent {
    std::string event;  // "message" when the stream named none
    std::string data;   // data lines joined by '\n'
    std::string id;
};

// Incremental text/event-stream parser: feed it chunks as they arrive, in any split (a line
// may span chunks, "\r\n" may straddle two). Each complete event is handed to the sink.
class SseParser {
public:
    using Sink = std::function<bool(const SseEvent&)>;

    explicit SseParser(Sink sink, std::size_t maxEventBytes = 64u << 20);

    // False when the sink asked to stop or an event outgrew the limit; the parser then stops.
    bool Feed(std::string_view chunk);
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

private:
    bool Line(std::string_view line);
    bool Dispatch();

    Sink sink_;
    std::size_t maxEventBytes_;
    std::string line_;
    bool skipLineFeed_ = false;
    SseEvent pending_;
    bool hasData_ = false;
    bool failed_ = false;
    std::string error_;
};

}  // namespace engine::net
