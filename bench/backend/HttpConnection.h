#pragma once
// One kept-alive HTTP/1.1 connection to a server, for the coroutines of one io_context.
#include <utility>  // before Boost 1.74's awaitable.hpp, which uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>

namespace snortlock::backend::bench {

class HttpConnection {
public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    // `url` is "http://HOST:PORT" with HOST an address.
    HttpConnection(const boost::asio::any_io_executor& executor, const std::string& url);

    // A request for `target` with its Host field set and nothing else.
    Request Make(boost::beast::http::verb method, const std::string& target) const;
    // Connects unless connected.
    boost::asio::awaitable<void> Open();
    // Sends `request` and reads the answer. When the server has closed the connection (or it
    // fails otherwise) it connects again and resends, a few times before it throws.
    boost::asio::awaitable<Response> Send(const Request& request);
    // Requests resent on a new connection.
    long Resent() const { return resent_; }

private:
    // Connects unless connected; `error` says why it could not.
    boost::asio::awaitable<void> Connect(boost::system::error_code& error);
    void Close();

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    boost::asio::ip::tcp::endpoint endpoint_;
    std::string host_;
    long resent_ = 0;
};

}  // namespace snortlock::backend::bench
