#include "backend/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>

#include <limits>

#include "backend/EventStreamResponse.h"
#include "backend/HttpServer.h"

namespace snortlock::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr size_t kHeaderLimit = 64 * 1024;
constexpr size_t kMaxTarget = 8192;
// Bodies above this (and chunked ones, whose size is unknown) pass the route's own checks
// before they are read.
constexpr uint64_t kGatedBodyBytes = 64 * 1024;
constexpr auto kBodyTimeout = std::chrono::seconds(60);
// After a short grace a body must keep coming at this rate on average, so a body sent a byte
// at a time cannot hold a connection.
constexpr auto kBodyGrace = std::chrono::seconds(2);
constexpr double kMinBodyBytesPerSecond = 4096;
constexpr auto kWriteTimeout = std::chrono::seconds(60);
constexpr auto kLinger = std::chrono::seconds(2);
constexpr size_t kFileChunk = 64 * 1024;
constexpr size_t kLingerChunk = 16 * 1024;
constexpr size_t kPeerChunk = 16;

bool IsParseError(const error_code& error) {
    return error.category() == make_error_code(http::error::bad_target).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message;
}

bool IsHeaderSafe(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

HttpSession::HttpSession(tcp::socket socket, HttpServer& server)
    : server_(server), socket_(std::move(socket)), deadline_(socket_.get_executor()) {
    error_code ignored;
    socket_.set_option(tcp::no_delay(true), ignored);
    auto remote = socket_.remote_endpoint(ignored);
    if (!ignored) peer_ = remote.address().to_string();
}

HttpSession::~HttpSession() {
    // Only left open when the loop itself was torn down.
    if (stream_) {
        stream_->Close();
        server_.StreamEnded();
    }
    server_.Forget(this);
}

void HttpSession::Start() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->ReadHead(); });
}

void HttpSession::Shutdown() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        self->stopping_ = true;
        if (self->waiting_) self->Close();
    });
}

bool HttpSession::Evict(int64_t waitingSince) {
    if (!waitingSince_.compare_exchange_strong(waitingSince, 0)) return false;
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        if (self->waiting_ || self->readingBody_) self->Close();
        self->server_.Evicted();
    });
    return true;
}

void HttpSession::Arm(std::chrono::steady_clock::duration timeout) {
    uint64_t turn = ++deadlineTurn_;
    deadline_.expires_after(timeout);
    deadline_.async_wait([weak = weak_from_this(), turn](error_code error) {
        if (error) return;
        auto self = weak.lock();
        if (self && self->deadlineTurn_ == turn) self->Close();
    });
}

void HttpSession::Disarm() {
    ++deadlineTurn_;
    deadline_.cancel();
}

void HttpSession::ReadHead() {
    if (closed_) return;
    if (stopping_) return Close();
    waiting_ = true;
    waitingSince_ = std::chrono::steady_clock::now().time_since_epoch().count();
    head_.emplace();
    head_->header_limit(kHeaderLimit);
    // Checked against the limit once the head is in. (Not boost::none: this Beast compares
    // lengths with an empty optional as if it were a limit of zero.)
    head_->body_limit(std::numeric_limits<uint64_t>::max());
    // One deadline for the wait and the whole head, however the bytes trickle in.
    Arm(server_.GetLimits().headTimeout);
    http::async_read_header(socket_, buffer_, *head_,
                            [self = shared_from_this()](error_code error, size_t) { self->OnHead(error); });
}

void HttpSession::OnHead(error_code error) {
    waiting_ = false;
    waitingSince_ = 0;
    if (closed_) return;
    Disarm();
    if (error) {
        if (IsParseError(error)) return Answer(400, true);
        return Close();
    }
    auto& message = head_->get();
    keepAlive_ = message.keep_alive();
    bool hasBody = message.chunked() || head_->content_length().value_or(0) > 0;
    request_ = std::make_shared<HttpRequest>();
    request_->method = std::string(message.method_string());
    request_->peer = peer_;
    if (message.target().size() > kMaxTarget) return Answer(414, hasBody);
    if (!request_->SetTarget(std::string(message.target()))) return Answer(400, hasBody);
    for (const auto& field : message)
        request_->headers.emplace(std::string(field.name_string()), std::string(field.value()));

    auto res = std::make_shared<HttpResponse>();
    route_ = server_.Router().Find(*request_, *res);
    if (!route_) return Reply(res, hasBody);
    if (!hasBody) {
        head_.reset();
        return Dispatch();
    }
    auto length = head_->content_length();
    if (length && *length > server_.GetLimits().maxBodyBytes) return Answer(413, true);
    if ((!length || *length > kGatedBodyBytes) && !server_.Router().Admit(*route_, *request_, *res))
        return Reply(res, true);
    if (beast::iequals(message[http::field::expect], "100-continue")) {
        static const std::string proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        Arm(kWriteTimeout);
        asio::async_write(socket_, asio::buffer(proceed), [self = shared_from_this()](error_code written, size_t) {
            self->Disarm();
            if (written) return self->Close();
            self->ReadBody();
        });
        return;
    }
    ReadBody();
}

void HttpSession::ReadBody() {
    body_.emplace(std::move(*head_));
    head_.reset();
    // The limit holds whatever the framing: a chunked body stops being read at it too.
    body_->body_limit(server_.GetLimits().maxBodyBytes);
    readingBody_ = true;
    bodyStarted_ = std::chrono::steady_clock::now();
    waitingSince_ = bodyStarted_.time_since_epoch().count();
    ReadBodyPart();
}

void HttpSession::ReadBodyPart() {
    std::chrono::duration<double> allowed(static_cast<double>(body_->get().body().size()) / kMinBodyBytesPerSecond);
    auto deadline = std::min(bodyStarted_ + kBodyTimeout,
                             bodyStarted_ + kBodyGrace + std::chrono::duration_cast<std::chrono::steady_clock::duration>(allowed));
    Arm(deadline - std::chrono::steady_clock::now());
    http::async_read_some(socket_, buffer_, *body_, [self = shared_from_this()](error_code error, size_t) {
        if (self->closed_) return;
        if (!error && !self->body_->is_done()) return self->ReadBodyPart();
        self->OnBody(error);
    });
}

void HttpSession::OnBody(error_code error) {
    readingBody_ = false;
    waitingSince_ = 0;
    if (closed_) return;
    Disarm();
    if (error == http::error::body_limit) return Answer(413, true);
    if (error) {
        if (IsParseError(error)) return Answer(400, true);
        return Close();
    }
    request_->body = std::move(body_->get().body());
    body_.reset();
    if (request_->method == "POST" && request_->Header("Content-Type").starts_with("application/x-www-form-urlencoded"))
        request_->AddParams(request_->body);
    Dispatch();
}

void HttpSession::Dispatch() {
    // Handlers may wait on the database or the disk: never on the connection threads.
    server_.RunOnWorker([self = shared_from_this(), request = request_, route = route_] {
        auto res = std::make_shared<HttpResponse>();
        self->server_.Router().Handle(*route, *request, *res);
        auto executor = self->socket_.get_executor();
        if (res->stream || res->file || self->stopping_) return asio::post(executor, [self, res] { self->Reply(res); });
        // Answered from here, the answer skips a hop through the loop's queue; what the socket
        // does not take at once, the loop writes.
        std::string head = self->HeadText(*res, self->IsBodiless(*res) ? std::nullopt
                                                                       : std::optional<uint64_t>(res->body.size()));
        size_t sent = self->SendNow(*request, *res, head);
        asio::post(executor, [self, res, head = std::move(head), sent]() mutable {
            self->SendRest(std::move(res), std::move(head), sent);
        });
    });
}

size_t HttpSession::SendNow(const HttpRequest& req, const HttpResponse& res, const std::string& head) {
    bool withBody = req.method != "HEAD" && !IsBodiless(res);
    std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(withBody ? std::string_view(res.body)
                                                                                         : std::string_view())};
    error_code error;
    socket_.non_blocking(true, error);
    size_t sent = error ? 0 : socket_.write_some(buffers, error);
    return error ? 0 : sent;
}

void HttpSession::SendRest(std::shared_ptr<HttpResponse> res, std::string head, size_t sent) {
    if (closed_) return;
    bool withBody = request_ && request_->method != "HEAD" && !IsBodiless(*res);
    std::string_view body = withBody ? std::string_view(res->body) : std::string_view();
    if (sent == head.size() + body.size()) return AfterAnswer({});
    response_ = std::move(res);
    headText_ = std::move(head);
    std::string_view headLeft = std::string_view(headText_).substr(std::min(sent, headText_.size()));
    body.remove_prefix(sent > headText_.size() ? sent - headText_.size() : 0);
    std::array<asio::const_buffer, 2> buffers{asio::buffer(headLeft), asio::buffer(body)};
    Arm(kWriteTimeout);
    asio::async_write(socket_, buffers, [self = shared_from_this()](error_code error, size_t) { self->AfterAnswer(error); });
}

bool HttpSession::IsBodiless(const HttpResponse& res) const {
    return res.status == 204 || res.status == 304 || res.status < 200;
}

void HttpSession::Answer(int status, bool bodyUnread) {
    auto res = std::make_shared<HttpResponse>();
    res->status = status;
    HttpRouter::Finish(*res);
    Reply(res, bodyUnread);
}

std::string HttpSession::HeadText(const HttpResponse& res, std::optional<uint64_t> contentLength) const {
    std::string text = "HTTP/1.1 " + std::to_string(res.status) + " " +
                       std::string(http::obsolete_reason(http::int_to_status(static_cast<unsigned>(res.status)))) + "\r\n";
    for (const auto& [name, value] : res.headers)
        if (IsHeaderSafe(name) && IsHeaderSafe(value)) text.append(name).append(": ").append(value).append("\r\n");
    if (res.stream) text += "Transfer-Encoding: chunked\r\n";
    else if (contentLength) text += "Content-Length: " + std::to_string(*contentLength) + "\r\n";
    if (!keepAlive_) text += "Connection: close\r\n";
    text += "\r\n";
    return text;
}

void HttpSession::Reply(std::shared_ptr<HttpResponse> res, bool bodyUnread) {
    if (closed_) {
        if (res->stream) server_.RunOnWorker([stream = res->stream] { stream->Close(); });
        return;
    }
    if (bodyUnread || stopping_) keepAlive_ = false;
    bool headOnly = request_ && request_->method == "HEAD";
    response_ = std::move(res);
    const HttpResponse& answer = *response_;
    auto self = shared_from_this();
    Arm(kWriteTimeout);
    if (answer.stream && headOnly) {
        // The head a stream would start with, and no stream.
        answer.stream->Close();
        headText_ = HeadText(answer, std::nullopt);
        asio::async_write(socket_, asio::buffer(headText_), [self](error_code error, size_t) { self->AfterAnswer(error); });
        return;
    }
    if (answer.stream && !server_.AdmitStream()) {
        answer.stream->Close();
        return Answer(503, false);
    }
    if (answer.stream) {
        stream_ = answer.stream;
        keepAlive_ = false;
        headText_ = HeadText(answer, std::nullopt);
        asio::async_write(socket_, asio::buffer(headText_), [self](error_code error, size_t) {
            self->Disarm();
            if (error) return self->Close();
            self->StartStream();
        });
        return;
    }
    if (answer.file) {
        file_ = std::make_unique<std::ifstream>(answer.file->file, std::ios::binary);
        file_->seekg(static_cast<std::streamoff>(answer.file->offset));
        if (!*file_) return Answer(404, false);
        fileLeft_ = headOnly ? 0 : answer.file->length;
        headText_ = HeadText(answer, answer.file->length);
        asio::async_write(socket_, asio::buffer(headText_), [self](error_code error, size_t) {
            if (error) return self->Close();
            self->SendFilePart();
        });
        return;
    }
    bool bodiless = IsBodiless(answer);
    headText_ = HeadText(answer, bodiless ? std::nullopt : std::optional<uint64_t>(answer.body.size()));
    std::array<asio::const_buffer, 2> buffers{asio::buffer(headText_),
                                              asio::buffer(headOnly || bodiless ? std::string_view() : answer.body)};
    asio::async_write(socket_, buffers, [self](error_code error, size_t) { self->AfterAnswer(error); });
}

void HttpSession::SendFilePart() {
    if (closed_) return;
    if (fileLeft_ == 0) {
        file_.reset();
        return AfterAnswer({});
    }
    chunk_.resize(static_cast<size_t>(std::min<uint64_t>(fileLeft_, kFileChunk)));
    file_->read(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
    auto got = static_cast<size_t>(file_->gcount());
    // The file shrank under us: the promised length cannot be kept.
    if (got == 0) return Close();
    fileLeft_ -= got;
    Arm(kWriteTimeout);
    asio::async_write(socket_, asio::buffer(chunk_.data(), got), [self = shared_from_this()](error_code error, size_t) {
        if (error) return self->Close();
        self->SendFilePart();
    });
}

void HttpSession::AfterAnswer(error_code error) {
    Disarm();
    response_.reset();
    request_.reset();
    headText_.clear();
    std::vector<char>().swap(chunk_);
    // An idle keep-alive connection keeps no read buffer grown by its last request.
    if (buffer_.size() == 0) buffer_.shrink_to_fit();
    if (error) return Close();
    if (!keepAlive_) return Linger();
    ReadHead();
}

void HttpSession::StartStream() {
    response_.reset();
    request_.reset();
    std::string().swap(headText_);
    buffer_ = beast::flat_buffer();
    wake_ = std::make_unique<asio::steady_timer>(socket_.get_executor());
    stream_->Watch([weak = weak_from_this(), executor = socket_.get_executor()] {
        asio::post(executor, [weak] {
            if (auto self = weak.lock()) self->PumpStream();
        });
    });
    // A stream's peer sends nothing more; reading shows at once when it leaves.
    chunk_.resize(kPeerChunk);
    Drain();
    PumpStream();
}

void HttpSession::PumpStream() {
    if (closed_ || !stream_) return;
    auto now = EventStreamResponse::Clock::now();
    if (writing_) {
        // A peer that stopped reading: its write never ends by itself.
        if (now - writeStarted_ >= kWriteTimeout) Close();
        return;
    }
    auto batch = stream_->Next(now);
    if (batch.events.empty() && !batch.last) return ArmWake();
    static const std::string lineEnd = "\r\n", lastChunk = "0\r\n\r\n";
    size_t size = 0;
    for (const auto& event : batch.events) size += event->size();
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(batch.events.size() + 3);
    if (size > 0) {
        char length[32];
        headText_.assign(length, static_cast<size_t>(std::snprintf(length, sizeof length, "%zx\r\n", size)));
        buffers.push_back(asio::buffer(headText_));
        for (const auto& event : batch.events) buffers.push_back(asio::buffer(*event));
        buffers.push_back(asio::buffer(lineEnd));
    }
    if (batch.last) buffers.push_back(asio::buffer(lastChunk));
    writing_ = true;
    writeStarted_ = now;
    // No deadline per write: with thousands of streams, timer churn on every event would cost
    // more than the writes. The wake timer checks on writes that take too long.
    ArmWake();
    asio::async_write(socket_, buffers,
                      [self = shared_from_this(), events = std::move(batch.events), last = batch.last](error_code error,
                                                                                                      size_t) {
                          self->writing_ = false;
                          if (error || !self->stream_) return self->Close();
                          auto confirmed = self->stream_->Written();
                          if (!confirmed.empty())
                              self->server_.RunOnWorker([confirmed = std::move(confirmed)] {
                                  for (const auto& delivered : confirmed) delivered();
                              });
                          if (last) return self->Linger();
                          self->PumpStream();
                      });
}

void HttpSession::ArmWake() {
    // Only ever moved earlier: when events push the next keep-alive later, the timer fires
    // early, finds nothing due and is armed again. So a busy stream touches no timer per event.
    auto at = writing_ ? writeStarted_ + kWriteTimeout : stream_->WakeAt();
    if (wakeArmed_ && at >= wakeAt_) return;
    wakeArmed_ = true;
    wakeAt_ = at;
    wake_->expires_at(at);
    wake_->async_wait([weak = weak_from_this()](error_code error) {
        if (error) return;
        auto self = weak.lock();
        if (!self) return;
        self->wakeArmed_ = false;
        self->PumpStream();
        if (!self->closed_ && self->stream_) self->ArmWake();
    });
}

void HttpSession::Drain() {
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](error_code error, size_t) {
        if (error) return self->Close();
        self->Drain();
    });
}

void HttpSession::Linger() {
    if (closed_) return;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    Arm(kLinger);
    // A stream already has its read pending, which ends the same way.
    if (stream_) return;
    chunk_.resize(kLingerChunk);
    Drain();
}

void HttpSession::Close() {
    if (closed_) return;
    closed_ = true;
    waiting_ = false;
    waitingSince_ = 0;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    Disarm();
    if (wake_) wake_->cancel();
    // Unsubscribing waits on no long lock, so thousands of streams closing at once do not queue
    // ahead of the requests on the handler pool.
    if (auto stream = std::move(stream_)) {
        stream->Close();
        server_.StreamEnded();
    }
}

}  // namespace snortlock::backend
