/*
 * Builds the services the endpoints share over one store, and decides who sent a request and what
 * that caller may read. The store is opened first because the database, the closed locations, the
 * accounts and any secret not set in the options come from it. Authenticate turns a request into
 * an Auth, and RequireAdmin and its gate build on that, writing the refusal themselves. CanRead
 * applies the rules with the closed locations in force, and the same check picks the open streams
 * to cancel after a change.
 */
#include "backend/ServerContext.h"

#include "backend/Crypto.h"
#include "backend/Http.h"
#include "backend/PostgresStore.h"
#include "backend/Rules.h"
#include "backend/SqliteStore.h"

namespace snortlock::backend {

namespace {

std::unique_ptr<Store> OpenStore(const ServerOptions& options, const DataFolder& folder) {
    if (options.store.empty()) return std::make_unique<SqliteStore>(folder.DatabaseFile().string());
    return std::make_unique<PostgresStore>(options.store);
}

// Processes of a shared store agree on their secrets through it; the admin credential is also
// kept in the data folder, where the admin commands read it.
std::string SharedOrFolderSecret(Store& store, DataFolder& folder, const char* name, bool keepInFolder) {
    auto shared = store.SharedSecret(name);
    if (!shared) return folder.Secret(name);
    if (keepInFolder) folder.KeepSecret(name, *shared);
    return *shared;
}

}  // namespace

// Members are initialized in the header's declaration order, so options_ must stay declared before
// store_, and store_ and tokens_ before accounts_.
ServerContext::ServerContext(ServerOptions options, DataFolder& folder)
    : options_(std::move(options)),
      folder_(folder),
      store_(OpenStore(options_, folder)),
      database_(*store_, options_.compactAfter),
      closed_(*store_),
      closedReload_([this] {
          // Because a StoreError stops here, SharedRead counts the run as finished and its waiting
          // callers return instead of each trying the store again.
          try {
              if (closed_.Reload()) EndStreamsNoLongerAllowed();
          } catch (const StoreError&) {
              // Out of reach (or damaged): the set in force stays, as reads of the tree go on from memory.
          }
      }),
      tokens_(options_.tokenSecret.empty() ? SharedOrFolderSecret(*store_, folder, "token-secret", false)
                                           : options_.tokenSecret,
              options_.tokenLifetimeSeconds),
      accounts_(*store_, tokens_),
      adminCredential_(SharedOrFolderSecret(*store_, folder, "admin-credential", true)) {}

size_t ServerContext::EndStreamsNoLongerAllowed() {
    static const std::string cancel = EventQueue::Format("cancel", Json(Rules::kPermissionDenied).dump());
    return database_.EndStreamsNotAllowed(ReadRules(), cancel);
}

void ServerContext::ReloadClosed() {
    if (store_->Shared()) closedReload_.Run();  // else this process made every change
}

bool ServerContext::CanRead(const Auth& reader, const DbPath& location) const {
    return Rules::CanRead(reader, location, closed_);
}

Database::ReadCheck ServerContext::ReadRules() const {
    // The check captures this context by pointer, so it must not outlive it.
    return [this](const Auth& reader, const DbPath& location) { return CanRead(reader, location); };
}

std::string ServerContext::BaseUrl() const {
    // Returns a copy made under the lock, since SetBaseUrl may replace the string from another
    // thread.
    std::lock_guard lock(baseMutex_);
    return baseUrl_;
}

void ServerContext::SetBaseUrl(std::string url) {
    std::lock_guard lock(baseMutex_);
    baseUrl_ = std::move(url);
}

std::optional<Auth> ServerContext::Authenticate(const HttpRequest& req) const {
    // Like the hosted service's database secret, the admin credential also works as auth=.
    auto fromCredential = [&](const std::string& credential) -> std::optional<Auth> {
        // The comparison's duration does not reveal how much of a guessed credential matched.
        if (Crypto::ConstantTimeEquals(credential, adminCredential_)) return Auth{Auth::Kind::Admin, {}, 0};
        return tokens_.Verify(credential);
    };
    std::string header = req.Header("Authorization");
    if (header.starts_with("Admin ")) {
        // A valid user token sent under the Admin scheme is still refused, as the kind is checked
        // below.
        auto auth = fromCredential(header.substr(6));
        if (auth && auth->kind == Auth::Kind::Admin) return auth;
        return std::nullopt;
    }
    // Only tokens count here: the admin credential is not compared under Bearer.
    if (header.starts_with("Bearer ")) return tokens_.Verify(header.substr(7));
    // A header of another scheme fails the request even if its auth parameter is valid.
    if (!header.empty()) return std::nullopt;
    if (req.HasParam("auth")) return fromCredential(req.Param("auth"));
    // No credentials at all gives a default Auth, which callers can tell from the nullopt of bad
    // ones.
    return Auth{};
}

bool ServerContext::RequireAdmin(const HttpRequest& req, HttpResponse& res) const {
    auto auth = Authenticate(req);
    if (auth && auth->kind == Auth::Kind::Admin) return true;
    Http::Error(res, 401, "admin credential required");
    return false;
}

bool ServerContext::CheckApiKey(const HttpRequest& req, HttpResponse& res) const {
    if (options_.apiKey.empty() || req.Param("key") == options_.apiKey) return true;
    Http::Error(res, 400, "API key not valid. Please pass a valid API key.");
    return false;
}

HttpRouter::Gate ServerContext::AdminGate() const {
    return [this](const HttpRequest& req, HttpResponse& res) { return RequireAdmin(req, res); };
}

HttpRouter::Gate ServerContext::ApiKeyGate() const {
    return [this](const HttpRequest& req, HttpResponse& res) { return CheckApiKey(req, res); };
}

}  // namespace snortlock::backend
