/*
 * Runs one GET on a background thread and cuts the arriving bytes into events that the test thread
 * takes off a queue. The response callback records the status, the content callback appends to the
 * buffer and parses it, and both wake the waiting readers. Buffer, queue, status and flags are
 * shared under one mutex, with one condition variable for every change. Destruction sets the stop
 * flag, stops the client and joins the thread.
 */
#include "EventStreamReader.h"

#include <httplib.h>

namespace snortlock::backend::testing {

EventStreamReader::EventStreamReader(const std::string& url, const std::string& target, const httplib::Headers& headers)
    : client_(url) {
    client_.set_read_timeout(30, 0);
    httplib::Headers all = headers;
    all.emplace("Accept", "text/event-stream");
    // The target and the merged headers are captured by value because the thread goes on using
    // them after the constructor has returned.
    thread_ = std::thread([this, target, all] {
        client_.Get(
            target.c_str(), all,
            [this](const httplib::Response& response) {
                std::lock_guard lock(mutex_);
                status_ = response.status;
                changed_.notify_all();
                return true;
            },
            [this](const char* data, size_t length) {
                std::lock_guard lock(mutex_);
                buffer_.append(data, length);
                Parse();
                changed_.notify_all();
                // Returning false makes httplib give up the transfer, so a set stop flag ends the
                // stream at the next chunk.
                return !stop_;
            });
        std::lock_guard lock(mutex_);
        // Reached however Get finished, failed connections included, so waiters don't sit out
        // their timeout.
        ended_ = true;
        changed_.notify_all();
    });
}

EventStreamReader::~EventStreamReader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // The lock is released by now: the callbacks need it to finish, and holding it across the join
    // would deadlock.
    client_.stop();
    thread_.join();
}

void EventStreamReader::Parse() {
    size_t end;
    // A chunk may end in the middle of an event, so whatever follows the last blank line stays in
    // the buffer for the next call. The caller holds the mutex.
    while ((end = buffer_.find("\n\n")) != std::string::npos) {
        std::string block = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        Event event;
        size_t start = 0;
        while (start < block.size()) {
            size_t lineEnd = block.find('\n', start);
            if (lineEnd == std::string::npos) lineEnd = block.size();
            std::string line = block.substr(start, lineEnd - start);
            if (line.starts_with("event: ")) event.name = line.substr(7);
            if (line.starts_with("data: ")) event.data = Json::parse(line.substr(6));
            start = lineEnd + 1;
        }
        events_.push_back(std::move(event));
    }
}

std::optional<EventStreamReader::Event> EventStreamReader::Next(bool keepAlives, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // One deadline covers the whole call, so skipped keep-alives don't extend the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (!events_.empty()) {
            Event event = std::move(events_.front());
            events_.pop_front();
            if (keepAlives || event.name != "keep-alive") return event;
        }
        // The queue is empty here. After the end nothing more can arrive, so the wait is skipped;
        // otherwise a timeout with no event gives nullopt.
        if (ended_ || !changed_.wait_until(lock, deadline, [&] { return !events_.empty() || ended_; }))
            if (events_.empty()) return std::nullopt;
    }
}

bool EventStreamReader::WaitEnded(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return ended_; });
}

int EventStreamReader::Status() {
    std::unique_lock lock(mutex_);
    // Stays 0 when the request ended without a response, or when none came in ten seconds.
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return status_ != 0 || ended_; });
    return status_;
}

}  // namespace snortlock::backend::testing
