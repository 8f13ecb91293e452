#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backend/HttpRouter.h"

namespace snortlock::backend {

class HttpSession;

// HTTP/1.1 over a few event loops, one thread each: connections wait for bytes without holding
// a thread, and handlers run on a small fixed pool, so a slow client or an open event stream
// costs only memory. A connection stays on one loop, so its steps never run at once and the
// loops share no queue.
class HttpServer {
public:
    struct Limits {
        size_t maxConnections = 4096;
        size_t maxBodyBytes = 8u << 20;
        // From the moment a connection is ready for a request until its whole head has arrived.
        std::chrono::milliseconds headTimeout{10000};
    };

    HttpServer(const HttpRouter& router, Limits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on address:port (0: a free one); returns the port. Throws on failure.
    int Bind(const std::string& address, int port);
    // Serves on threads of its own; `onFailure` runs if serving ends without Stop.
    void Start(std::function<void()> onFailure);
    // Stops accepting, lets requests being handled finish (streams must have been ended) and
    // closes every connection.
    void Stop();

    const HttpRouter& Router() const { return router_; }
    const Limits& GetLimits() const { return limits_; }
    // Runs `job` on the handler pool: anything that may wait on a lock or the disk.
    void RunOnWorker(std::function<void()> job);
    void Forget(HttpSession* session);
    void Evicted();
    // Streams are kept to the cap less a reserve, so that ordinary requests (a sign-up, a
    // tally write) always find room however many streams a client opens. False: no room.
    bool AdmitStream();
    void StreamEnded();
    size_t StreamCap() const;

private:
    void Accept();
    // Serves a new connection, or refuses it when the cap leaves no room.
    void Admit(boost::asio::ip::tcp::socket socket);
    // At the cap, the connection that has waited longest for a request head gives its place to
    // a new one: idle and slow clients cannot lock the others out. False when none waits.
    bool EvictLongestWaiting(std::shared_ptr<HttpSession>& evicted);
    void Refuse(boost::asio::ip::tcp::socket& socket);

    const HttpRouter& router_;
    Limits limits_;
    std::mutex mutex_;
    std::condition_variable drained_;
    std::unordered_map<HttpSession*, std::weak_ptr<HttpSession>> sessions_;
    size_t evicting_ = 0;  // connections told to make room, not yet gone
    size_t streams_ = 0;
    bool stopping_ = false;
    // Connections left in the loop at the end are destroyed with it, and may still hand work to
    // the pool: the pool goes last.
    boost::asio::thread_pool workers_;
    std::vector<std::unique_ptr<boost::asio::io_context>> loops_;  // [0] also accepts
    size_t nextLoop_ = 0;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer acceptRetry_;
    std::vector<std::thread> threads_;
};

}  // namespace snortlock::backend
