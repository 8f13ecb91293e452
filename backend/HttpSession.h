#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/HttpRouter.h"

namespace snortlock::backend {

class EventStreamResponse;
class HttpServer;

// One client connection: reads request heads and bodies within their deadlines, hands each
// request to the handler pool and writes the answer, a file or an event stream. Everything it
// does runs on its socket's event loop, one step at a time.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket socket, HttpServer& server);
    ~HttpSession();

    void Start();
    // Closes the connection if it waits for a request; otherwise once the answer is out.
    void Shutdown();
    // Since when the connection waits for a request head or reads a request body (steady clock
    // ticks; 1 for one that lingers after its last answer; 0: none of these), which makes it one
    // that may give its place to a new connection.
    int64_t WaitingSince() const { return waitingSince_.load(std::memory_order_relaxed); }
    // Makes room at the connection cap: closes the connection if it still waits for a head,
    // reads a body or lingers. False when another caller took it first.
    bool Evict(int64_t waitingSince);

private:
    void ReadHead();
    void OnHead(boost::system::error_code error);
    void ReadBody();
    // Reads what has come of the body, within a deadline that a body slower than the minimum
    // rate misses.
    void ReadBodyPart();
    void OnBody(boost::system::error_code error);
    void Dispatch();
    // Sends `res`; `bodyUnread`: the request's body was not read, so the connection ends.
    void Reply(std::shared_ptr<HttpResponse> res, bool bodyUnread = false);
    // An error status with its standard {"error": reason} body.
    void Answer(int status, bool bodyUnread);
    void AfterAnswer(boost::system::error_code error);
    void SendFilePart();
    void StartStream();
    void PumpStream();
    // Wakes the stream for its next keep-alive, expiry or write check.
    void ArmWake();
    // Reads and drops what the peer sends until it leaves (or the deadline closes it).
    void Drain();
    // Shuts the sending side and discards what the peer still sends, for a moment, so that
    // closing does not reset the connection under the answer.
    void Linger();
    void Close();
    void Arm(std::chrono::steady_clock::duration timeout);
    void Disarm();
    bool IsBodiless(const HttpResponse& res) const;
    using Message = boost::beast::http::response<boost::beast::http::string_body>;
    // The answer's message, its body taken from `res`, framed for a body, a file part or a stream.
    Message& Compose(HttpResponse& res);
    // Writes the composed message's head alone; `next` as for async_write.
    template <class Next>
    void WriteHead(Next next);

    HttpServer& server_;
    boost::asio::ip::tcp::socket socket_;
    std::string peer_;
    boost::asio::steady_timer deadline_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> head_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> body_;
    std::shared_ptr<HttpRequest> request_;
    const HttpRouter::Route* route_ = nullptr;
    bool keepAlive_ = true;
    bool waiting_ = false;   // for a request head
    bool readingBody_ = false;
    bool lingering_ = false;  // answered, closing once the peer has read it
    std::chrono::steady_clock::time_point bodyStarted_;
    std::atomic<int64_t> waitingSince_{0};
    std::atomic<bool> stopping_{false};
    // Each Arm takes a turn; a deadline that fired for an earlier turn closes nothing.
    std::atomic<uint64_t> deadlineTurn_{0};
    bool closed_ = false;
    bool writing_ = false;
    // The answer being written; on the heap, so that an idle connection or a stream keeps none.
    std::unique_ptr<Message> message_;
    std::unique_ptr<boost::beast::http::response_serializer<boost::beast::http::string_body>> serializer_;
    std::unique_ptr<std::ifstream> file_;
    uint64_t fileLeft_ = 0;
    std::vector<char> chunk_;
    std::shared_ptr<EventStreamResponse> stream_;
    std::unique_ptr<boost::asio::steady_timer> wake_;
    bool wakeArmed_ = false;
    std::chrono::steady_clock::time_point wakeAt_;
    std::chrono::steady_clock::time_point writeStarted_;
};

}  // namespace snortlock::backend
