#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/MainThread.h"

namespace nettest {

// Runs the main thread's queue until the condition holds; false when it never did.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (engine::MainThread::Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pumps for a while (to see that nothing more arrives).
inline void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([] { return false; }, span);
}

// A fresh folder under the build tree, removed at the end.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("snortlock-net-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Events written to every open event stream of a scripted server, in order.
class SseChannel {
public:
    void Send(const std::string& event, const std::string& data) { Raw("event: " + event + "\ndata: " + data + "\n\n"); }
    void Raw(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (auto* queue : queues_) queue->push_back(text);
        changed_.notify_all();
    }
    // Ends every open stream and refuses to keep new ones open (the server is stopping).
    void Shutdown() {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
        ++closeGeneration_;
        changed_.notify_all();
    }
    // Ends every open stream.
    void CloseAll() {
        std::lock_guard lock(mutex_);
        ++closeGeneration_;
        changed_.notify_all();
    }
    // New streams end at once, cleanly and without an event, as a server's do when their
    // first event is more than they may hold.
    void EndNewStreamsEmpty() {
        std::lock_guard lock(mutex_);
        endEmpty_ = true;
    }
    int OpenCount() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(queues_.size());
    }
    int Connections() const {
        std::lock_guard lock(mutex_);
        return connections_;
    }

    // Serves one stream; the first chunk is the initial text.
    void Serve(httplib::Response& res, std::string initial) {
        auto queue = std::make_shared<std::deque<std::string>>();
        int generation;
        bool empty;
        {
            std::lock_guard lock(mutex_);
            empty = endEmpty_;
            queue->push_back(std::move(initial));
            queues_.push_back(queue.get());
            ++connections_;
            generation = closeGeneration_;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, queue, generation, empty](size_t, httplib::DataSink& sink) {
                if (empty) {
                    sink.done();
                    return true;
                }
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(50),
                                  [&] { return !queue->empty() || closeGeneration_ != generation; });
                if (closeGeneration_ != generation || shutdown_) return false;
                while (!queue->empty()) {
                    std::string chunk = std::move(queue->front());
                    queue->pop_front();
                    lock.unlock();
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                    lock.lock();
                }
                return true;
            },
            [this, queue](bool) {
                std::lock_guard lock(mutex_);
                std::erase(queues_, queue.get());
            });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::deque<std::string>*> queues_;
    int connections_ = 0;
    int closeGeneration_ = 0;
    bool shutdown_ = false;
    bool endEmpty_ = false;
};

// A cpp-httplib server on a free loopback port, for flow tests that script the peer.
class ScriptedServer {
public:
    ScriptedServer() {
        // One request per connection, so that stopping never waits out an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        // Streams hold a thread each for as long as they are open.
        server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        port_ = server_.bind_to_any_port("127.0.0.1");
    }
    ~ScriptedServer() { Stop(); }

    httplib::Server& Http() { return server_; }
    void Start() {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace nettest
