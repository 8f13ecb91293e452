#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backend/Accounts.h"
#include "backend/Auth.h"
#include "backend/ClosedLocations.h"
#include "backend/DataFolder.h"
#include "backend/Database.h"
#include "backend/HttpRouter.h"
#include "backend/Metrics.h"
#include "backend/ServerOptions.h"
#include "backend/SharedRead.h"
#include "backend/Store.h"
#include "backend/TokenService.h"

namespace snortlock::backend {

// What every endpoint shares: the options, the data folder and the services over it.
class ServerContext {
public:
    ServerContext(ServerOptions options, DataFolder& folder);

    const ServerOptions& Options() const { return options_; }
    DataFolder& Folder() { return folder_; }
    Store& GetStore() { return *store_; }
    Database& GetDatabase() { return database_; }
    ClosedLocations& Closed() { return closed_; }
    Metrics& GetMetrics() { return metrics_; }
    // The read rules in force; ReadRules as the database asks them of its streams.
    bool CanRead(const Auth& reader, const DbPath& location) const;
    Database::ReadCheck ReadRules() const;
    const TokenService& Tokens() const { return tokens_; }
    Accounts& GetAccounts() { return accounts_; }
    const std::string& AdminCredential() const { return adminCredential_; }

    // The base of the addresses this server hands out (files, ads).
    std::string BaseUrl() const;
    void SetBaseUrl(std::string url);

    // The caller of a request: from "Authorization: Admin|Bearer ..." or the auth parameter.
    // nullopt: credentials were given and are not valid.
    std::optional<Auth> Authenticate(const HttpRequest& req) const;
    // True for the admin; otherwise answers 401 itself.
    bool RequireAdmin(const HttpRequest& req, HttpResponse& res) const;
    // The api key check of the /v1 endpoints; answers 400 itself when it fails.
    bool CheckApiKey(const HttpRequest& req, HttpResponse& res) const;
    // Those checks as route gates, so that a request they refuse is answered before its body is read.
    HttpRouter::Gate AdminGate() const;
    HttpRouter::Gate ApiKeyGate() const;

    // After the closed locations or the rules changed: cancels the streams whose reader may no
    // longer read. Returns how many.
    size_t EndStreamsNoLongerAllowed();
    // Over a shared store: takes the closed locations as stored now (another process may have
    // changed them), and ends the streams they no longer allow. A request they may refuse does
    // this first, so that a change acknowledged by any process is in force for it; concurrent
    // requests share one read.
    void ReloadClosed();

    bool Stopping() const { return stopping_.load(); }
    void SetStopping() { stopping_.store(true); }

private:
    ServerOptions options_;
    DataFolder& folder_;
    std::unique_ptr<Store> store_;
    Database database_;
    ClosedLocations closed_;
    SharedRead closedReload_;
    TokenService tokens_;
    Accounts accounts_;
    std::string adminCredential_;
    mutable std::mutex baseMutex_;
    std::string baseUrl_;
    std::atomic<bool> stopping_{false};
    Metrics metrics_;
};

}  // namespace snortlock::backend
