#include "backend/ServerContext.h"

#include "backend/Crypto.h"
#include "backend/Http.h"
#include "backend/Rules.h"
#include "backend/SqliteStore.h"

namespace snortlock::backend {

namespace {

std::string SecretOrFile(const std::string& given, const DataFolder& folder, const char* file) {
    return given.empty() ? folder.Secret(file) : given;
}

}  // namespace

ServerContext::ServerContext(ServerOptions options, DataFolder& folder)
    : options_(std::move(options)),
      folder_(folder),
      store_(std::make_unique<SqliteStore>(folder.DatabaseFile().string())),
      database_(*store_),
      closed_(*store_),
      tokens_(SecretOrFile(options_.tokenSecret, folder, "token-secret"), options_.tokenLifetimeSeconds),
      accounts_(*store_, tokens_),
      adminCredential_(folder.Secret("admin-credential")) {}

bool ServerContext::CanRead(const Auth& reader, const DbPath& location) const {
    return Rules::CanRead(reader, location, closed_);
}

Database::ReadCheck ServerContext::ReadRules() const {
    return [this](const Auth& reader, const DbPath& location) { return CanRead(reader, location); };
}

std::string ServerContext::BaseUrl() const {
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
        if (Crypto::ConstantTimeEquals(credential, adminCredential_)) return Auth{Auth::Kind::Admin, {}, 0};
        return tokens_.Verify(credential);
    };
    std::string header = req.Header("Authorization");
    if (header.starts_with("Admin ")) {
        auto auth = fromCredential(header.substr(6));
        if (auth && auth->kind == Auth::Kind::Admin) return auth;
        return std::nullopt;
    }
    if (header.starts_with("Bearer ")) return tokens_.Verify(header.substr(7));
    if (!header.empty()) return std::nullopt;
    if (req.HasParam("auth")) return fromCredential(req.Param("auth"));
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
