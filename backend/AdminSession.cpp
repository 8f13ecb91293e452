/*
 * Gives admin commands one way to reach a data folder's database: HTTP requests to a server that
 * holds the folder. If the folder's lock is free, the session takes it and runs a server of its
 * own for as long as it lives; otherwise it uses the address the running server has published.
 * Send carries each request, with the folder's admin credential, and Get and Put build on it with
 * addresses from DatabaseAddress.
 */
#include "backend/AdminSession.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <limits>
#include <stdexcept>

#include "backend/Server.h"

namespace snortlock::backend {

namespace {

// "http://host:port/..." as (host, port).
std::pair<std::string, std::string> HostAndPort(const std::string& url) {
    std::string rest = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
    rest = rest.substr(0, rest.find('/'));
    size_t colon = rest.rfind(':');
    // A colon with a ']' after it belongs to a bracketed IPv6 address and does not start a port.
    if (colon == std::string::npos || rest.find(']', colon) != std::string::npos) colon = rest.size();
    std::string host = rest.substr(0, colon);
    // The brackets are URL syntax only; the resolver wants the bare address.
    if (host.size() > 1 && host.front() == '[') host = host.substr(1, host.size() - 2);
    return {host, colon < rest.size() ? rest.substr(colon + 1) : "80"};
}

}  // namespace

AdminSession::AdminSession(const std::filesystem::path& dataDir, const std::string& store) : folder_(dataDir) {
    // A running server of the folder (of either store) holds its lock: the session goes through it.
    if (folder_.TryLock()) {
        // The store is chosen only for a server started here; one already running keeps its own.
        ServerOptions options;
        options.dataDir = dataDir;
        options.store = store;
        server_ = std::make_unique<Server>(options, folder_);
        server_->Bind();
        baseUrl_ = server_->BaseUrl();
        server_->Start();
    } else {
        auto published = folder_.PublishedAddress();
        // The lock is taken, so a second server is no way out, and without an address the first
        // cannot be reached.
        if (!published) throw std::runtime_error("a server holds " + dataDir.string() + " but published no address");
        baseUrl_ = *published;
    }
    credential_ = folder_.Secret("admin-credential");
}

AdminSession::~AdminSession() {
    // Stops only a server this session started; one found running goes on.
    if (server_) server_->Stop();
}

std::string AdminSession::Send(const std::string& method, const std::string& path, const std::string& body,
                               const HttpHeaders& headers) {
    namespace asio = boost::asio;
    namespace http = boost::beast::http;
    http::verb verb = http::string_to_verb(method);
    if (verb == http::verb::unknown) throw std::invalid_argument("unsupported method " + method);
    auto [host, port] = HostAndPort(baseUrl_);
    // Declared outside the try block because the response is read from it afterwards.
    http::response_parser<http::string_body> parser;
    try {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        asio::connect(socket, asio::ip::tcp::resolver(io).resolve(host, port));
        timeval timeout{60, 0};
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        http::request<http::string_body> request(verb, path, 11);
        request.set(http::field::host, host);
        request.set(http::field::authorization, "Admin " + credential_);
        // Every call opens its own connection and sends one request on it.
        request.set(http::field::connection, "close");
        // A caller's header replaces one of the same name set above, but the content type set
        // below replaces the caller's.
        for (const auto& [name, value] : headers) request.set(name, value);
        // A body passed with GET or DELETE is not sent.
        if (verb != http::verb::get && verb != http::verb::delete_) {
            request.set(http::field::content_type, "application/json");
            request.body() = body;
        }
        // Sets the content length from the body, so it has to follow it.
        request.prepare_payload();
        http::write(socket, request);
        boost::beast::flat_buffer buffer;
        // A dump of the whole database is as large as it is.
        parser.body_limit(std::numeric_limits<uint64_t>::max());
        http::read(socket, buffer, parser);
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("no answer from " + baseUrl_ + ": " + error.what());
    }
    const auto& response = parser.get();
    unsigned status = response.result_int();
    // Redirects are not followed and count as failures too.
    if (status < 200 || status >= 300)
        throw std::runtime_error(method + " " + path + " answered " + std::to_string(status) + ": " + response.body());
    return response.body();
}

std::string AdminSession::PercentEncode(const std::string& key) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Goes byte by byte, unsigned so that the shifts give indexes from 0 to 15. A UTF-8 é becomes
    // %C3%A9. The dot is encoded too, so a.b becomes a%2Eb.
    for (unsigned char c : key) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string AdminSession::DatabaseAddress(const std::string& path) {
    std::string address;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Empty pieces are skipped and the slashes between keys stay unencoded: "a//b/" gives
        // /a/b.json, and an empty path gives /.json, the root.
        if (end > start) address.append("/").append(PercentEncode(path.substr(start, end - start)));
        start = end + 1;
    }
    if (address.empty()) address = "/";
    return address.append(".json");
}

Json AdminSession::Get(const std::string& path) { return Json::parse(Send("GET", DatabaseAddress(path))); }

void AdminSession::Put(const std::string& path, const Json& value) {
    // The answer is dropped, as Send already throws for a failed write.
    Send("PUT", DatabaseAddress(path) + "?print=silent", value.dump());
}

}  // namespace snortlock::backend
