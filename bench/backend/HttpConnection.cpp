/*
 * Keeps one HTTP/1.1 connection open across requests and reopens it when needed. Send connects if
 * the socket is closed, writes, reads the answer, and on an error closes and starts over. Requests
 * must follow one another, since they share the stream and its read buffer.
 */
#include "HttpConnection.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <stdexcept>

namespace snortlock::backend::bench {

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {
// As long as the blocking client waited for an answer.
constexpr std::chrono::seconds kTimeout{20};
// Counts the first try, so a request is sent again at most four times.
constexpr int kAttempts = 5;
}  // namespace

HttpConnection::HttpConnection(const asio::any_io_executor& executor, const std::string& url) : stream_(executor) {
    const std::string scheme = "http://";
    size_t colon = url.rfind(':');
    if (!url.starts_with(scheme) || colon < scheme.size()) throw std::invalid_argument("not an http URL: " + url);
    host_ = url.substr(scheme.size());
    // Parses a numeric address only; a host name such as "localhost" throws, as nothing is
    // resolved.
    endpoint_ = {asio::ip::make_address(url.substr(scheme.size(), colon - scheme.size())),
                 static_cast<unsigned short>(std::stoi(url.substr(colon + 1)))};
}

HttpConnection::Request HttpConnection::Make(http::verb method, const std::string& target) const {
    Request request{method, target, 11};
    request.set(http::field::host, host_);
    return request;
}

asio::awaitable<void> HttpConnection::Open() {
    boost::system::error_code error;
    co_await Connect(error);
    if (error) throw boost::system::system_error(error, "HTTP connect");
}

asio::awaitable<void> HttpConnection::Connect(boost::system::error_code& error) {
    // An open socket is reused and `error` left as it was, so callers pass it in clear.
    if (stream_.socket().is_open()) co_return;
    stream_.expires_after(kTimeout);
    co_await stream_.async_connect(endpoint_, asio::redirect_error(asio::use_awaitable, error));
    if (!error) stream_.socket().set_option(asio::ip::tcp::no_delay(true), error);
}

asio::awaitable<HttpConnection::Response> HttpConnection::Send(const Request& request) {
    for (int attempt = 1;; ++attempt) {
        boost::system::error_code error;
        co_await Connect(error);
        Response response;
        if (!error) {
            // One deadline covers both the write and the read of the answer.
            stream_.expires_after(kTimeout);
            co_await http::async_write(stream_, request, asio::redirect_error(asio::use_awaitable, error));
        }
        if (!error) co_await http::async_read(stream_, buffer_, response, asio::redirect_error(asio::use_awaitable, error));
        if (!error) {
            if (!response.keep_alive()) Close();
            co_return response;
        }
        // After a failure the stream may hold half an answer, so the next attempt needs a new
        // connection.
        Close();
        if (attempt == kAttempts) throw boost::system::system_error(error, "HTTP request");
        ++resent_;
    }
}

void HttpConnection::Close() {
    boost::system::error_code ignored;
    stream_.socket().close(ignored);
    // Bytes left from the old connection would otherwise be parsed as the start of the next
    // answer.
    buffer_.clear();
}

}  // namespace snortlock::backend::bench
