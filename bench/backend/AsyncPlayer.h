#pragma once
// One player's tally commits over a connection of its own, as a coroutine on one io_context:
// read with ETag, add one, conditional write, and on 412 retry from the returned value and
// ETag after a jittered back-off. A 503 is waited out the same way and counted.
#include <utility>  // before Boost 1.74's awaitable.hpp, which uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "HttpConnection.h"

namespace snortlock::backend::bench {

class AsyncPlayer {
public:
    using Clock = std::chrono::steady_clock;

    // Player `player` on the server at `url`, its clip's tally at `target` (a path with the
    // player's auth); `named` gives each verdict the write id "p<player>v<verdict>".
    AsyncPlayer(const boost::asio::any_io_executor& executor, const std::string& url, std::string target, int player,
                bool named);

    boost::asio::awaitable<void> Open() { return connection_.Open(); }
    // Gives `verdicts` verdicts, one commit each.
    boost::asio::awaitable<void> Play(int verdicts);
    // Reads the tally over and over until `end`, committing nothing: what the client alone can do.
    boost::asio::awaitable<void> ReadUntil(Clock::time_point end);

    // Each commit's time from its read to its accepted write, in milliseconds.
    const std::vector<double>& Latencies() const { return latencies_; }
    long Conflicts() const { return conflicts_; }
    // Tally reads answered.
    long Reads() const { return reads_; }
    // Requests sent again after a 503 or a closed connection.
    long Resent() const { return unavailable_ + connection_.Resent(); }

private:
    boost::asio::awaitable<HttpConnection::Response> Read();
    // Sends until the answer is not a 503.
    boost::asio::awaitable<HttpConnection::Response> Exchange(const HttpConnection::Request& request);
    boost::asio::awaitable<void> BackOff(int attempt);

    HttpConnection connection_;
    boost::asio::steady_timer timer_;
    std::mt19937 random_;
    HttpConnection::Request read_;
    std::string writeId_;  // "p<player>v", empty when unnamed
    std::vector<double> latencies_;
    long conflicts_ = 0;
    long reads_ = 0;
    long unavailable_ = 0;
};

}  // namespace snortlock::backend::bench
