#include "backend/HttpSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_cat.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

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

// Tells malformed input, which is answered 400, from a peer that left, which gets no answer. Beast
// reports both in one category, so the two errors for an early end are excluded by name.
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

// Later steps act on stopping_: Reply turns keep-alive off and ReadHead closes instead of waiting
// again, so an answer under way still goes out whole.
void HttpSession::Shutdown() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        self->stopping_ = true;
        if (self->waiting_) self->Close();
    });
}

bool HttpSession::Evict(int64_t waitingSince) {
    if (!waitingSince_.compare_exchange_strong(waitingSince, 0)) return false;
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        if (self->waiting_ || self->readingBody_ || self->lingering_) self->Close();
        self->server_.Evicted();
    });
    return true;
}

void HttpSession::Arm(std::chrono::steady_clock::duration timeout) {
    // Cancelling cannot call back a handler already queued with success. If the timer of turn 5
    // has fired but a read completes first, Disarm moves on to turn 6, and the late handler sees
    // the difference and leaves the connection alone.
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
    // A parser serves one message, so each request gets a fresh one. buffer_ is kept: it may
    // already hold the start of the next request, sent along with the last.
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
        message_ = std::make_unique<Message>(http::status::continue_, 11);
        Arm(kWriteTimeout);
        http::async_write(socket_, *message_, [self = shared_from_this()](error_code written, size_t) {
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
    // Handlers may wait on the database or the disk: never on the connection threads. The
    // answer goes back to the connection's loop, the only thread that writes to its socket.
    server_.RunOnWorker([self = shared_from_this(), request = request_, route = route_] {
        auto res = std::make_shared<HttpResponse>();
        self->server_.Router().Handle(*route, *request, *res);
        asio::post(self->socket_.get_executor(), [self, res] { self->Reply(res); });
    });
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

HttpSession::Message& HttpSession::Compose(HttpResponse& res) {
    message_ = std::make_unique<Message>();
    Message& message = *message_;
    message.result(static_cast<unsigned>(res.status));
    for (const auto& [name, value] : res.headers)
        if (IsHeaderSafe(name) && IsHeaderSafe(value)) message.insert(name, value);
    if (res.stream) message.chunked(true);
    else if (res.file) message.content_length(res.file->length);
    else if (!IsBodiless(res)) message.content_length(res.body.size());
    message.keep_alive(keepAlive_);
    if (!IsBodiless(res)) message.body() = std::move(res.body);
    return message;
}

template <class Next>
void HttpSession::WriteHead(Next next) {
    serializer_ = std::make_unique<http::response_serializer<http::string_body>>(*message_);
    http::async_write_header(socket_, *serializer_, std::move(next));
}

void HttpSession::Reply(std::shared_ptr<HttpResponse> res, bool bodyUnread) {
    if (closed_) {
        if (res->stream) server_.RunOnWorker([stream = res->stream] { stream->Close(); });
        return;
    }
    if (bodyUnread || stopping_) keepAlive_ = false;
    bool headOnly = request_ && request_->method == "HEAD";
    auto self = shared_from_this();
    Arm(kWriteTimeout);
    if (res->stream && headOnly) {
        // The head a stream would start with, and no stream.
        res->stream->Close();
        Compose(*res);
        return WriteHead([self](error_code error, size_t) { self->AfterAnswer(error); });
    }
    if (res->stream && !server_.AdmitStream()) {
        res->stream->Close();
        // At the cap the connection is one too many: not held for a request that may never come.
        keepAlive_ = false;
        return Answer(503, false);
    }
    if (res->stream) {
        stream_ = res->stream;
        keepAlive_ = false;
        Compose(*res);
        return WriteHead([self](error_code error, size_t) {
            self->Disarm();
            if (error) return self->Close();
            self->StartStream();
        });
    }
    if (res->file) {
        file_ = std::make_unique<std::ifstream>(res->file->file, std::ios::binary);
        file_->seekg(static_cast<std::streamoff>(res->file->offset));
        if (!*file_) return Answer(404, false);
        fileLeft_ = headOnly ? 0 : res->file->length;
        Compose(*res);
        return WriteHead([self](error_code error, size_t) {
            if (error) return self->Close();
            self->SendFilePart();
        });
    }
    Compose(*res);
    if (headOnly) return WriteHead([self](error_code error, size_t) { self->AfterAnswer(error); });
    http::async_write(socket_, *message_, [self](error_code error, size_t) { self->AfterAnswer(error); });
}

// Sends one part and is called again when that is written, so only one part is in memory: 150000
// bytes go out as 65536, 65536 and 18928.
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
    serializer_.reset();
    message_.reset();
    request_.reset();
    std::vector<char>().swap(chunk_);
    // An idle keep-alive connection keeps no read buffer grown by its last request.
    if (buffer_.size() == 0) buffer_.shrink_to_fit();
    if (error) return Close();
    if (!keepAlive_) return Linger();
    ReadHead();
}

void HttpSession::StartStream() {
    serializer_.reset();
    message_.reset();
    request_.reset();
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
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(batch.events.size());
    for (const auto& event : batch.events) buffers.push_back(asio::buffer(*event));
    writing_ = true;
    writeStarted_ = now;
    // No deadline per write: with thousands of streams, timer churn on every event would cost
    // more than the writes. The wake timer checks on writes that take too long.
    ArmWake();
    auto written = [self = shared_from_this(), events = std::move(batch.events), last = batch.last](error_code error,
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
    };
    // Events always carry text, so no chunk is empty before the last.
    if (buffers.empty()) asio::async_write(socket_, http::make_chunk_last(), std::move(written));
    else if (batch.last) asio::async_write(socket_, beast::buffers_cat(http::make_chunk(buffers), http::make_chunk_last()), std::move(written));
    else asio::async_write(socket_, http::make_chunk(buffers), std::move(written));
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
        // PumpStream does not arm the timer while a write is under way, so it is done here; if it
        // did arm it, this call changes nothing.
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
    // Its answer is out: at the connection cap it is the first to make room.
    lingering_ = true;
    waitingSince_ = 1;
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
