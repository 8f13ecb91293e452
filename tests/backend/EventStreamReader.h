#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "backend/JsonTree.h"

namespace snortlock::backend::testing {

// Reads a text/event-stream response on a thread of its own, event by event.
class EventStreamReader {
public:
    struct Event {
        std::string name;
        Json data;
    };

    // `headers` go with the request (a cookie, for instance).
    EventStreamReader(const std::string& url, const std::string& target, const httplib::Headers& headers = {});
    ~EventStreamReader();

    // The next event other than keep-alive (or any event, with keepAlives), nullopt on timeout or end.
    std::optional<Event> Next(bool keepAlives = false, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True once the server ended the stream (after its last event was read).
    bool WaitEnded(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int Status();

private:
    void Parse();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string buffer_;
    std::deque<Event> events_;
    int status_ = 0;
    bool ended_ = false;
    bool stop_ = false;
    httplib::Client client_;
    std::thread thread_;
};

}  // namespace snortlock::backend::testing
