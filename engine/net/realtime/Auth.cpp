/*
 * Keeps an anonymous player signed in by trading a refresh token for short-lived id tokens.
 * Sign-in tries the stored token through Refresh and falls back to SignUp; both paths end in
 * Accept, which stores the grant, books the next refresh and lets the database resume its queued
 * work. One refresh request runs at a time: callers that arrive meanwhile wait in refreshWaiters_
 * and are answered together by FinishRefresh. Whether refreshToken_ is still filled after a
 * failure tells sign-in if the player was rejected or the attempt merely failed.
 */
#include "engine/net/realtime/Auth.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetworkJson.h"
#include "engine/net/Url.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Database.h"

namespace engine::realtime {
namespace {

constexpr const char* kUserIdKey = "auth.userId";
constexpr const char* kRefreshTokenKey = "auth.refreshToken";

std::string Text(const nlohmann::json& json, const char* name) {
    auto it = json.find(name);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Lifetimes arrive as text. Missing or unreadable text counts as 0, which makes the token expired
// at once and books a refresh after the one second minimum.
long long Seconds(const std::string& text) {
    try {
        return std::stoll(text);
    } catch (...) {
        return 0;
    }
}

// The backend says the refresh token itself is no good, so the stored player is gone. Any other
// refusal (a proxy's 4xx, a throttled or mistaken request) leaves the player for a later try.
bool Rejected(const net::HttpResponse& response) {
    // A transport error or a status outside 400 to 499 says nothing about the token, so a lost
    // connection or a 503 leaves the player stored.
    if (!response.error.empty() || response.status < 400 || response.status >= 500) return false;
    auto json = net::ParseNetworkJson(response.body);
    if (!json.is_object()) return false;
    auto error = json.find("error");
    // The local server says {"error":"CODE"}, the hosted one {"error":{"message":"CODE ..."}}.
    std::string code = error != json.end() && error->is_object() ? Text(*error, "message") : Text(json, "error");
    // Matched as a prefix because the hosted form may carry more text after the code.
    for (const char* invalid : {"INVALID_REFRESH_TOKEN", "TOKEN_EXPIRED", "USER_NOT_FOUND"})
        if (code.starts_with(invalid)) return true;
    return false;
}

}  // namespace

Auth::Auth(App& app) : app_(app) {}
Auth::~Auth() = default;

Auth& Auth::DefaultInstance() { return App::DefaultInstance().GetAuth(); }

net::Task<std::shared_ptr<User>> Auth::SignInAnonymouslyAsync() {
    using Source = net::TaskSource<std::shared_ptr<User>>;
    if (!app_.IsAvailable()) return Source::FromError("the backend client is unavailable: " + app_.StatusDetail());
    // A valid user who holds an id token is returned as is, without a request.
    if (user_ && user_->IsValid() && !idToken_.empty()) return Source::FromResult(user_);
    Source source;
    auto stored = app_.Store().Get(kRefreshTokenKey);
    if (!stored || stored->empty()) {
        SignUp(source);
        return source.GetTask();
    }
    // Refresh reads refreshToken_, so it is set first. The callback then tests the same field:
    // empty after a failure means the token was rejected and a new player is signed up, while a
    // filled one means a passing failure, reported without replacing the player.
    refreshToken_ = *stored;
    Refresh(lifetime_.Guard([this, source](bool ok) {
        if (ok) {
            source.SetResult(user_);
        } else if (refreshToken_.empty()) {
            SignUp(source);  // the backend forgot the stored player
        } else {
            source.SetError("the token refresh did not complete");
        }
    }));
    return source.GetTask();
}

void Auth::SignUp(net::TaskSource<std::shared_ptr<User>> source) {
    const auto& options = app_.Options();
    net::HttpRequest request;
    request.method = "POST";
    request.url = options.authUrl + "/v1/accounts:signUp?key=" + net::UrlEncode(options.apiKey);
    request.headers = {"Content-Type: application/json"};
    request.body = R"({"returnSecureToken":true})";
    request.connectTimeout = options.connectTimeout;
    request.timeout = options.requestTimeout;
    app_.Http().Send(std::move(request), lifetime_.Guard([this, source](const net::HttpResponse& response) {
        if (!response.Ok()) {
            source.SetError("sign-up failed: " + response.Describe());
            return;
        }
        auto json = net::ParseNetworkJson(response.body);
        Grant grant{Text(json, "idToken"), Text(json, "refreshToken"), Text(json, "localId"),
                    Seconds(Text(json, "expiresIn"))};
        // The lifetime is not among the required fields; without it the grant is accepted and
        // refreshed a second later.
        if (grant.idToken.empty() || grant.refreshToken.empty() || grant.userId.empty()) {
            source.SetError("sign-up failed: the answer lacks its tokens");
            return;
        }
        Accept(grant);
        source.SetResult(user_);
    }));
}

void Auth::Accept(const Grant& grant) {
    idToken_ = grant.idToken;
    idTokenExpires_ = std::chrono::steady_clock::now() + std::chrono::seconds(grant.expiresInSeconds);
    refreshToken_ = grant.refreshToken;
    // The same player keeps the same User object across refreshes, so pointers already handed out
    // stay current. A new object is made for the first grant, for another id, or after Invalidate.
    if (!user_ || user_->UserId() != grant.userId || !user_->IsValid())
        user_ = std::make_shared<User>(grant.userId, std::string());
    app_.Store().Put(kUserIdKey, grant.userId);
    app_.Store().Put(kRefreshTokenKey, grant.refreshToken);
    ScheduleRefresh(grant.expiresInSeconds);
    // Stored work waits for a signed-in player: sent without a token it would be refused.
    app_.GetDatabase().ResumePending();
}

bool Auth::IdTokenExpired() const { return std::chrono::steady_clock::now() >= idTokenExpires_; }

// The larger lead wins: 3600 s gives 3300 s (80% would be 2880), while 600 s gives 480 s (five
// minutes early would be 300). The two rules meet at 1500 s.
void Auth::ScheduleRefresh(long long expiresInSeconds) {
    // Well before expiry: five minutes early, or at 80% of a short lifetime.
    long long lead = std::max(expiresInSeconds * 8 / 10, expiresInSeconds - 300);
    // The one second floor keeps a zero lifetime from refreshing in a tight loop.
    auto delay = std::chrono::milliseconds(std::max(1000LL, lead * 1000));
    // Earlier timers are not cancelled. They still fire, find a newer ticket and do nothing, so
    // just the latest schedule counts.
    std::uint64_t ticket = ++refreshTicket_;
    app_.Http().After(delay, lifetime_.Guard([this, ticket] {
        if (ticket == refreshTicket_) Refresh(nullptr);
    }));
}

void Auth::Refresh(std::function<void(bool)> done) {
    // Queued before the check below, so a caller that comes during a request shares its result.
    // The timer passes null and waits for nothing.
    if (done) refreshWaiters_.push_back(std::move(done));
    if (refreshing_) return;
    // Without a token the waiters are told false before Refresh returns.
    if (refreshToken_.empty()) {
        FinishRefresh(false);
        return;
    }
    refreshing_ = true;
    const auto& options = app_.Options();
    net::HttpRequest request;
    request.method = "POST";
    request.url = options.authUrl + "/v1/token?key=" + net::UrlEncode(options.apiKey);
    request.headers = {"Content-Type: application/x-www-form-urlencoded"};
    request.body = "grant_type=refresh_token&refresh_token=" + net::UrlEncode(refreshToken_);
    request.connectTimeout = options.connectTimeout;
    request.timeout = options.requestTimeout;
    app_.Http().Send(std::move(request), lifetime_.Guard([this](const net::HttpResponse& response) {
        // Cleared before the waiters run, so one of them may start another refresh.
        refreshing_ = false;
        auto json = response.Ok() ? net::ParseNetworkJson(response.body) : nlohmann::json();
        Grant grant{Text(json, "id_token"), Text(json, "refresh_token"), Text(json, "user_id"),
                    Seconds(Text(json, "expires_in"))};
        if (response.Ok() && !grant.idToken.empty() && !grant.userId.empty()) {
            // An answer without a new refresh token keeps the one just used.
            if (grant.refreshToken.empty()) grant.refreshToken = refreshToken_;
            Accept(grant);
            FinishRefresh(true);
            return;
        }
        if (Rejected(response)) {
            Log::Error("Auth -> the backend no longer accepts the stored player (" + response.Describe() + ")");
            if (user_) user_->Invalidate();
            idToken_.clear();
            refreshToken_.clear();
            app_.Store().Erase(kRefreshTokenKey);
        } else {
            Log::Warning("Auth -> token refresh failed: " + response.Describe());
            // Retries after 8 s, since 80% of 10 is 8. Without a valid user no timer is set, and
            // the next attempt is up to the caller.
            if (user_ && user_->IsValid()) ScheduleRefresh(10);
        }
        FinishRefresh(false);
    }));
}

void Auth::FinishRefresh(bool ok) {
    // The list is moved out first, so a waiter that calls Refresh joins a new list and not the one
    // being walked.
    auto waiters = std::move(refreshWaiters_);
    refreshWaiters_.clear();
    for (auto& waiter : waiters) waiter(ok);
}

}  // namespace engine::realtime
