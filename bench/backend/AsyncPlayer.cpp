/*
 * Plays one client of an optimistic counter: Play reads the tally and its ETag, then writes the
 * increased value on condition that the ETag still holds. Read and Play both send through
 * Exchange, which absorbs 503 answers, so they see only other results. Conflicts and 503s share
 * one back-off but have separate counters. All calls use one connection and one timer, so a player
 * runs one coroutine at a time.
 */
#include "AsyncPlayer.h"

#include <boost/asio/use_awaitable.hpp>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace snortlock::backend::bench {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using Json = nlohmann::json;

namespace {
// A server still unavailable after this many back-offs (a few seconds) fails the run.
constexpr int kUnavailableAttempts = 50;
}  // namespace

// The seed differs per player yet repeats from run to run: player 3 gets 23758. connection_ has to
// be declared before read_, which is built from it.
AsyncPlayer::AsyncPlayer(const asio::any_io_executor& executor, const std::string& url, std::string target, int player,
                         bool named)
    : connection_(executor, url),
      timer_(executor),
      random_(static_cast<unsigned>(player) * 7919u + 1),
      read_(connection_.Make(http::verb::get, target)),
      writeId_(named ? "p" + std::to_string(player) + "v" : "") {
    read_.set("X-Firebase-ETag", "true");
}

asio::awaitable<void> AsyncPlayer::Play(int verdicts) {
    HttpConnection::Request write = connection_.Make(http::verb::put, std::string(read_.target()));
    write.set("X-Firebase-ETag", "true");
    write.set(http::field::content_type, "application/json");
    for (int v = 0; v < verdicts; ++v) {
        // Taken before the read and kept through all retries, so a latency includes conflicts and
        // back-offs.
        auto start = Clock::now();
        auto read = co_await Read();
        Json value = Json::parse(read.body());
        std::string etag(read[http::field::etag]);
        // Set once per verdict, outside the retry loop, so each retry carries the same id, such as
        // "p3v0".
        if (!writeId_.empty()) write.set("X-Write-Id", writeId_ + std::to_string(v));
        for (int attempt = 0;; ++attempt) {
            value["laughers"] = value["laughers"].get<int>() + 1;
            write.set(http::field::if_match, etag);
            write.body() = value.dump();
            // Has to follow each change of the body, as it sets Content-Length: going from 9 to 10
            // makes the body longer.
            write.prepare_payload();
            auto answer = co_await Exchange(write);
            if (answer.result() == http::status::ok) break;
            if (answer.result() != http::status::precondition_failed)
                throw std::runtime_error("tally write answered " + std::to_string(answer.result_int()));
            ++conflicts_;
            // The 412 answer carries the current value and ETag, which saves another read before
            // the retry.
            value = Json::parse(answer.body());
            etag = std::string(answer[http::field::etag]);
            co_await BackOff(attempt);
        }
        latencies_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
}

asio::awaitable<void> AsyncPlayer::ReadUntil(Clock::time_point end) {
    while (Clock::now() < end) co_await Read();
}

asio::awaitable<HttpConnection::Response> AsyncPlayer::Read() {
    auto read = co_await Exchange(read_);
    if (read.result() != http::status::ok) throw std::runtime_error("tally read answered " + std::to_string(read.result_int()));
    ++reads_;
    co_return read;
}

asio::awaitable<HttpConnection::Response> AsyncPlayer::Exchange(const HttpConnection::Request& request) {
    for (int attempt = 0;; ++attempt) {
        auto answer = co_await connection_.Send(request);
        if (answer.result() != http::status::service_unavailable) co_return answer;
        // Attempts count from 0, so the 51st 503 in a row throws, after 50 back-offs.
        if (attempt == kUnavailableAttempts) throw std::runtime_error("the server stayed unavailable");
        ++unavailable_;
        co_await BackOff(attempt);
    }
}

asio::awaitable<void> AsyncPlayer::BackOff(int attempt) {
    // The cap doubles from 1 ms: attempt 3 gives 8, attempt 6 gives 64, and from 7 on 128 is cut
    // to 100. Limiting the shift matters because Play's attempts have no upper bound.
    int capMs = std::min(100, 1 << std::min(attempt, 7));
    timer_.expires_after(std::chrono::microseconds(std::uniform_int_distribution<int>(0, capMs * 1000)(random_)));
    co_await timer_.async_wait(asio::use_awaitable);
}

}  // namespace snortlock::backend::bench
