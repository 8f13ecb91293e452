#include "backend/HttpServer.h"

#include <algorithm>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include "backend/HttpSession.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t kEventLoops = 4;
// Handlers mostly wait: on the database's lock, and a write for its batch to be durable. A batch
// holds at most one write per handler, so with few handlers every commit (and, over a shared
// store, every turn of the cluster's write lock) carries few writes. Over a shared store, 256
// gave three processes half as much again as 96 did.
constexpr size_t kWorkerThreads = 256;
// Connections taken off the accept queue at once, so that the loop's own connections still
// get their turn during a burst.
constexpr size_t kAcceptsPerTurn = 128;

std::vector<std::unique_ptr<asio::io_context>> MakeLoops() {
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (size_t i = 0; i < kEventLoops; ++i) loops.push_back(std::make_unique<asio::io_context>(1));
    return loops;
}

}  // namespace

HttpServer::HttpServer(const HttpRouter& router, Limits limits)
    : router_(router),
      limits_(limits),
      workers_(kWorkerThreads),
      loops_(MakeLoops()),
      acceptor_(*loops_[0]),
      acceptRetry_(*loops_[0]) {}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind(const std::string& address, int port) {
    tcp::resolver resolver(*loops_[0]);
    tcp::endpoint endpoint = resolver.resolve(address, std::to_string(port), tcp::resolver::passive)->endpoint();
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    // A thousand clients connecting at once need a long queue.
    acceptor_.listen(4096);
    // Accepts beyond the first of a turn must not wait for a connection.
    acceptor_.non_blocking(true);
    return acceptor_.local_endpoint().port();
}

void HttpServer::Start(std::function<void()> onFailure) {
    Accept();
    auto failed = std::make_shared<std::once_flag>();
    for (auto& loop : loops_)
        threads_.emplace_back([&io = *loop, onFailure, failed] {
            auto work = asio::make_work_guard(io);
            try {
                io.run();
                return;
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("Server -> stopped serving unexpectedly: ") + e.what());
            }
            std::call_once(*failed, [&] {
                if (onFailure) onFailure();
            });
        });
}

void HttpServer::Accept() {
    asio::io_context& loop = *loops_[nextLoop_++ % loops_.size()];
    acceptor_.async_accept(loop, [this](boost::system::error_code error, tcp::socket socket) {
        if (!acceptor_.is_open()) return;
        if (error == asio::error::no_descriptors || error == asio::error::no_buffer_space) {
            // Out of descriptors: try again once some connection has closed.
            acceptRetry_.expires_after(std::chrono::milliseconds(50));
            acceptRetry_.async_wait([this](boost::system::error_code waited) {
                if (!waited) Accept();
            });
            return;
        }
        if (!error) Admit(std::move(socket));
        // Each async accept waits its turn behind the whole loop's work: on a busy loop a burst
        // of new connections would sit queued for seconds. Take what else waits now.
        for (size_t i = 0; i < kAcceptsPerTurn; ++i) {
            tcp::socket more(*loops_[nextLoop_++ % loops_.size()]);
            acceptor_.accept(more, error);
            if (error) break;
            Admit(std::move(more));
        }
        Accept();
    });
}

void HttpServer::Admit(tcp::socket socket) {
    std::shared_ptr<HttpSession> session, evicted;  // let go of outside the lock
    {
        std::lock_guard lock(mutex_);
        bool room = sessions_.size() - evicting_ < limits_.maxConnections || EvictLongestWaiting(evicted);
        if (!stopping_ && room) {
            session = std::make_shared<HttpSession>(std::move(socket), *this);
            sessions_.emplace(session.get(), session);
        }
    }
    if (session) session->Start();
    else Refuse(socket);
}

bool HttpServer::EvictLongestWaiting(std::shared_ptr<HttpSession>& evicted) {
    for (;;) {
        const std::weak_ptr<HttpSession>* oldest = nullptr;
        int64_t since = 0;
        for (const auto& [session, weak] : sessions_) {
            int64_t waiting = session->WaitingSince();
            if (waiting != 0 && (!oldest || waiting < since)) {
                oldest = &weak;
                since = waiting;
            }
        }
        if (!oldest) return false;
        evicted = oldest->lock();
        if (evicted && evicted->Evict(since)) {
            ++evicting_;
            return true;
        }
        // Gone or busy since the scan: not waiting any more, so the next scan skips it.
        if (!evicted) return false;
    }
}

void HttpServer::Evicted() {
    std::lock_guard lock(mutex_);
    --evicting_;
}

size_t HttpServer::StreamCap() const {
    // An eighth of the cap, at least one, at most what a busy moment of requests needs.
    size_t reserve = std::clamp<size_t>(limits_.maxConnections / 8, 1, 512);
    return limits_.maxConnections > reserve ? limits_.maxConnections - reserve : 1;
}

bool HttpServer::AdmitStream() {
    std::lock_guard lock(mutex_);
    if (streams_ >= StreamCap()) return false;
    ++streams_;
    return true;
}

void HttpServer::StreamEnded() {
    std::lock_guard lock(mutex_);
    --streams_;
}

void HttpServer::Refuse(tcp::socket& socket) {
    // At the cap a new connection is told so at once, and costs nothing after.
    static const std::string busy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
        "Content-Length: 23\r\nConnection: close\r\n\r\n{\"error\":\"Server busy\"}";
    boost::system::error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(busy), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void HttpServer::RunOnWorker(std::function<void()> job) { asio::post(workers_, std::move(job)); }

void HttpServer::Forget(HttpSession* session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
    if (sessions_.empty()) drained_.notify_all();
}

void HttpServer::Stop() {
    std::vector<std::shared_ptr<HttpSession>> open;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        for (auto& [raw, weak] : sessions_)
            if (auto session = weak.lock()) open.push_back(std::move(session));
    }
    asio::post(*loops_[0], [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        acceptRetry_.cancel();
    });
    for (auto& session : open) session->Shutdown();
    open.clear();
    {
        // Requests being handled get a moment to finish; a peer that does not read its answer
        // does not hold the stop up for long.
        std::unique_lock lock(mutex_);
        drained_.wait_for(lock, std::chrono::seconds(5), [this] { return sessions_.empty(); });
    }
    workers_.join();
    for (auto& loop : loops_) loop->stop();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

}  // namespace snortlock::backend
