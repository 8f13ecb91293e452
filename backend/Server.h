#pragma once
#include <functional>
#include <memory>
#include <string>

#include "backend/ChangeFollower.h"
#include "backend/DataFolder.h"
#include "backend/HttpRouter.h"
#include "backend/HttpServer.h"
#include "backend/ServerContext.h"
#include "backend/ServerOptions.h"

namespace snortlock::backend {

class AccountsEndpoint;
class ClosedLocationsEndpoint;
class DatabaseEndpoint;
class FileServer;
class HouseAds;
class Analytics;
class PushMessaging;
class RemoteConfig;
class OperatorEndpoint;
class Studio;

// The HTTP server over a data folder whose lock the caller holds.
class Server {
public:
    Server(ServerOptions options, DataFolder& folder);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket and settles the base address; returns the port. Throws on failure.
    int Bind();
    // Serves on threads of its own; returns once requests are being accepted.
    // `onFailure` runs (on one of them) if serving ends without Stop.
    void Start(std::function<void()> onFailure = {});
    // Ends every stream, stops serving and waits for the serving threads.
    void Stop();

    std::string BaseUrl() const { return context_.BaseUrl(); }
    // The server's address on this machine (loopback when it listens everywhere).
    const std::string& LocalUrl() const { return localUrl_; }
    ServerContext& Context() { return context_; }

private:
    void RebaseFileAddresses();

    ServerContext context_;
    std::string localUrl_;
    HttpRouter router_;
    std::unique_ptr<ClosedLocationsEndpoint> closed_;
    std::unique_ptr<DatabaseEndpoint> database_;
    std::unique_ptr<AccountsEndpoint> accounts_;
    std::unique_ptr<RemoteConfig> config_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<PushMessaging> push_;
    std::unique_ptr<FileServer> files_;
    std::unique_ptr<HouseAds> ads_;
    std::unique_ptr<OperatorEndpoint> operator_;
    std::unique_ptr<Studio> studio_;
    // Over a shared store: its thread calls into the members above.
    std::unique_ptr<ChangeFollower> follower_;
    // Last, so that connections are gone before the endpoints their streams call back into.
    HttpServer http_;
};

}  // namespace snortlock::backend
