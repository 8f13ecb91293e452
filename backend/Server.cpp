/*
 * Joins the endpoints, which share one context, behind a single router and HTTP server. The
 * constructor registers the routes and, for a store shared with other processes, sets up a
 * follower that passes their changes on. Bind then settles the port and the public base address
 * and moves stored file addresses to it, before Start begins serving. Stop ends the open streams
 * and then the HTTP server.
 */
#include "backend/Server.h"

#include <sys/resource.h>

#include "backend/AccountsEndpoint.h"
#include "backend/Analytics.h"
#include "backend/ClosedLocationsEndpoint.h"
#include "backend/DatabaseEndpoint.h"
#include "backend/FileServer.h"
#include "backend/HouseAds.h"
#include "backend/OperatorEndpoint.h"
#include "backend/PushMessaging.h"
#include "backend/RemoteConfig.h"
#include "backend/StoreFailureAnswer.h"
#include "backend/studio/Studio.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

// Connections use up file descriptors, so without an explicit setting the cap follows the process
// limit, less a reserve for other uses. Small limits are halved instead, since the unsigned
// subtraction could leave almost nothing or wrap around. With a reserve of 100, a limit of 1024
// would give 924 and a limit of 150 would give 75.
size_t ConnectionCap(const ServerOptions& options) {
    if (options.maxConnections > 0) return options.maxConnections;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
    size_t descriptors = static_cast<size_t>(limit.rlim_cur);
    return descriptors > 2 * ServerOptions::kReservedDescriptors ? descriptors - ServerOptions::kReservedDescriptors
                                                               : descriptors / 2;
}

HttpServer::Limits LimitsOf(const ServerOptions& options) {
    return {ConnectionCap(options), options.maxBodyBytes,
            std::chrono::milliseconds(static_cast<int64_t>(options.headTimeoutSeconds * 1000))};
}

}  // namespace

// `options` is moved into the context, so later initialisers read it back through
// context_.Options(). Studio is given references to four other endpoints, which must therefore be
// built before it and outlive it.
Server::Server(ServerOptions options, DataFolder& folder)
    : context_(std::move(options), folder),
      closed_(std::make_unique<ClosedLocationsEndpoint>(context_)),
      database_(std::make_unique<DatabaseEndpoint>(context_)),
      accounts_(std::make_unique<AccountsEndpoint>(context_)),
      config_(std::make_unique<RemoteConfig>(context_)),
      analytics_(std::make_unique<Analytics>(context_)),
      push_(std::make_unique<PushMessaging>(context_)),
      files_(std::make_unique<FileServer>(context_)),
      ads_(std::make_unique<HouseAds>(context_)),
      operator_(std::make_unique<OperatorEndpoint>(context_)),
      studio_(std::make_unique<Studio>(context_, Studio::Services{*config_, *push_, *ads_, *closed_})),
      http_(router_, LimitsOf(context_.Options())) {
    // Routes with parameters are tried in this order: the database's takes /files/a.json.
    closed_->Register(router_);
    operator_->Register(router_);
    studio_->Register(router_);
    database_->Register(router_);
    accounts_->Register(router_);
    config_->Register(router_);
    analytics_->Register(router_);
    push_->Register(router_);
    files_->Register(router_);
    ads_->Register(router_);
    router_.LogRequests(context_.Options().logRequests);
    router_.Observe(&context_.GetMetrics());
    router_.AnswerFailures(StoreFailureAnswer(context_.GetMetrics()));
    // An unshared store has no other process writing to it, so there is nothing to follow.
    if (!context_.GetStore().Shared()) return;
    // What other processes change: the tree, the push messages, the closed locations.
    follower_ = std::make_unique<ChangeFollower>(
        context_.GetStore(), ChangeFollower::Feeds{{Store::Topic::Tree, [this] { context_.GetDatabase().CatchUp(); }},
                                                   {Store::Topic::Messages, [this] { push_->CatchUp(); }},
                                                   {Store::Topic::Settings, [this] { context_.ReloadClosed(); }}});
}

Server::~Server() = default;

int Server::Bind() {
    const ServerOptions& opts = context_.Options();
    int port = 0;
    try {
        port = http_.Bind(opts.listenAddress, opts.port);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot listen on " + opts.listenAddress + ":" + std::to_string(opts.port) + ": " +
                                 e.what());
    }

    std::string host = opts.listenAddress;
    // A wildcard address means every interface and is no destination for a client, so the local
    // URL names the loopback address instead.
    if (host == "0.0.0.0" || host == "::" || host.empty()) host = "127.0.0.1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    localUrl_ = "http://" + host + ":" + std::to_string(port);
    // This must come before RebaseFileAddresses, which compares the base set here with the stored
    // one.
    context_.SetBaseUrl(opts.publicUrl.empty() ? localUrl_ : opts.publicUrl);
    RebaseFileAddresses();
    return port;
}

void Server::RebaseFileAddresses() {
    // Records hold absolute file addresses; when the base moved (another port), move them too.
    Store& store = context_.GetStore();
    std::string base = context_.BaseUrl();
    auto previous = store.GetSetting("files_base");
    try {
        // On the first start there is no older base to move from, so it is only recorded. Later, a
        // change from port 80 to 9090 turns ":80/files/" into ":9090/files/"; the "/files/" ending
        // keeps a base on port 80 from also fitting addresses on port 8080.
        if (!previous) store.SetSetting("files_base", base);
        else if (*previous != base)
            context_.GetDatabase().RebaseStrings(*previous + "/files/", base + "/files/", {{"files_base", base}});
    } catch (const StoreError& error) {
        // A full disk must not keep the server from serving what it holds; the addresses move at
        // the next start that can store them.
        engine::Log::Warning(std::string("Server -> file addresses stay on their old base for now: ") + error.what());
    }
}

void Server::Start(std::function<void()> onFailure) { http_.Start(std::move(onFailure)); }

void Server::Stop() {
    // The stopping mark is set before any stream is ended, and the HTTP server is still running
    // while the streams close.
    context_.SetStopping();
    context_.GetDatabase().EndStreams();
    push_->EndStreams();
    http_.Stop();
}

}  // namespace snortlock::backend
