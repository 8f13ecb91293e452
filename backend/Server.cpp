#include "backend/Server.h"

#include <sys/socket.h>

#include "backend/AccountsEndpoint.h"
#include "backend/Analytics.h"
#include "backend/ClosedLocationsEndpoint.h"
#include "backend/ConnectionPool.h"
#include "backend/DatabaseEndpoint.h"
#include "backend/FileServer.h"
#include "backend/HouseAds.h"
#include "backend/Http.h"
#include "backend/PushMessaging.h"
#include "backend/RemoteConfig.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

const char* ReasonFor(int status) {
    switch (status) {
        case 400: return "Bad request";
        case 404: return "Not found";
        case 405: return "Method not allowed";
        case 413: return "Payload too large";
        case 414: return "URI too long";
        default: return "Request failed";
    }
}

}  // namespace

Server::Server(ServerOptions options, DataFolder& folder)
    : context_(std::move(options), folder),
      closed_(std::make_unique<ClosedLocationsEndpoint>(context_)),
      database_(std::make_unique<DatabaseEndpoint>(context_)),
      accounts_(std::make_unique<AccountsEndpoint>(context_)),
      config_(std::make_unique<RemoteConfig>(context_)),
      analytics_(std::make_unique<Analytics>(context_)),
      push_(std::make_unique<PushMessaging>(context_)),
      files_(std::make_unique<FileServer>(context_)),
      ads_(std::make_unique<HouseAds>(context_)) {
    const ServerOptions& opts = context_.Options();
    size_t maxThreads = opts.maxConnections;
    http_.new_task_queue = [maxThreads] { return new ConnectionPool(maxThreads); };
    http_.set_payload_max_length(opts.maxBodyBytes);
    http_.set_tcp_nodelay(true);
    http_.set_keep_alive_max_count(1000);
    http_.set_socket_options([this](int fd) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenFd_ = fd;
    });
    http_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!Http::HasBadEscape(req.target)) return httplib::Server::HandlerResponse::Unhandled;
        Http::Error(res, 400, "Malformed percent-escape in the request address");
        return httplib::Server::HandlerResponse::Handled;
    });
    http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) Http::Error(res, res.status, ReasonFor(res.status));
    });
    http_.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        engine::Log::Error("Server -> " + req.method + " " + req.path + " failed: " + what);
        Http::Error(res, 500, "Internal error");
    });
    // Before the database: its pattern would take /.settings/closed.json for a (bad) path.
    closed_->Register(http_);
    database_->Register(http_);
    accounts_->Register(http_);
    config_->Register(http_);
    analytics_->Register(http_);
    push_->Register(http_);
    files_->Register(http_);
    ads_->Register(http_);
}

Server::~Server() = default;

int Server::Bind() {
    const ServerOptions& opts = context_.Options();
    int port = opts.port;
    if (port == 0) port = http_.bind_to_any_port(opts.listenAddress);
    else if (!http_.bind_to_port(opts.listenAddress, port)) port = -1;
    if (port <= 0) throw std::runtime_error("cannot listen on " + opts.listenAddress + ":" + std::to_string(opts.port));
    // httplib listens with a backlog of 5; a thousand clients connecting at once need more.
    if (listenFd_ >= 0) ::listen(listenFd_, 1024);

    std::string host = opts.listenAddress;
    if (host == "0.0.0.0" || host == "::" || host.empty()) host = "127.0.0.1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    context_.SetBaseUrl(opts.publicUrl.empty() ? "http://" + host + ":" + std::to_string(port) : opts.publicUrl);
    RebaseFileAddresses();
    return port;
}

void Server::RebaseFileAddresses() {
    // Records hold absolute file addresses; when the base moved (another port), move them too.
    Store& store = context_.GetStore();
    std::string base = context_.BaseUrl();
    auto previous = store.GetSetting("files_base");
    if (!previous) store.SetSetting("files_base", base);
    else if (*previous != base)
        context_.GetDatabase().RebaseStrings(*previous + "/files/", base + "/files/", {{"files_base", base}});
}

void Server::Start(std::function<void()> onFailure) {
    runner_ = std::thread([this, onFailure = std::move(onFailure)] {
        if (http_.listen_after_bind() || context_.Stopping()) return;
        engine::Log::Error("Server -> stopped serving unexpectedly");
        if (onFailure) onFailure();
    });
    // httplib's stop() does nothing until the accept loop runs, so a Stop that came earlier
    // would be lost.
    while (!http_.is_running() && !context_.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::Stop() {
    context_.SetStopping();
    context_.GetDatabase().EndStreams();
    push_->EndStreams();
    http_.stop();
    if (runner_.joinable()) runner_.join();
}

}  // namespace snortlock::backend
