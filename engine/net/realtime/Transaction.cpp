#include "engine/net/realtime/Transaction.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/NetworkJson.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"

namespace engine::realtime {
namespace {

constexpr int kConflictsBeforeDeferral = 100;
constexpr int kDeferralsOfUnstored = 5;
constexpr int kAuthRetries = 2;
// How long a server that does not say keeps a write's id: the day servers used to keep them.
constexpr std::chrono::seconds kDefaultWriteIdRetention = std::chrono::hours(24);
// The longest Retry-After honoured: a stored verdict is never parked for longer.
constexpr std::chrono::seconds kMaxRetryAfter = std::chrono::minutes(10);

std::int64_t MillisecondsSinceEpoch(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// A whole number of seconds in a header, or the fallback when it holds none.
std::chrono::seconds Seconds(const net::HttpResponse& response, const char* header, std::chrono::seconds fallback) {
    const std::string text = response.Header(header);
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
    return std::chrono::seconds(std::stoll(text));
}

}  // namespace

Transaction::Transaction(Database& database, std::uint64_t id, std::string path, Database::TransactionHandler handler,
                         std::int64_t storedId, bool durable, std::string attempt, std::string writeId,
                         net::TaskSource<TransactionOutcome> source)
    : database_(database), id_(id), path_(std::move(path)), handler_(std::move(handler)), storedId_(storedId),
      durable_(durable), writeId_(std::move(writeId)), source_(std::move(source)) {
    if (!attempt.empty()) {
        // The process stopped after sending this write: whether it landed is unknown.
        auto json = nlohmann::json::parse(attempt, nullptr, false);
        if (json.is_object() && json.contains("etag") && json["etag"].is_string()) {
            sentEtag_ = json["etag"].get<std::string>();
            sentValue_ = json.value("value", nlohmann::json());
            if (json.contains("sentAt") && json["sentAt"].is_number_integer()) sentAtMs_ = json["sentAt"].get<std::int64_t>();
            sentUnanswered_ = true;
        }
    }
}

void Transaction::Start() { Fetch(); }

net::HttpRequest Transaction::Request(const std::string& method) {
    const auto& options = database_.GetApp().Options();
    sentToken_ = database_.GetApp().GetAuth().IdToken();
    net::HttpRequest request;
    request.method = method;
    request.url = database_.Url(path_);
    request.headers = {"X-Firebase-ETag: true", "X-Write-Id: " + writeId_};
    request.connectTimeout = options.connectTimeout;
    request.timeout = options.requestTimeout;
    return request;
}

bool Transaction::TokenMayBeAtFault(const net::HttpResponse& response) const {
    if (!response.error.empty() || (response.status != 401 && response.status != 403)) return false;
    const Auth& auth = database_.GetApp().GetAuth();
    return response.status == 401 || sentToken_.empty() || sentToken_ != auth.IdToken() || auth.IdTokenExpired();
}

bool Transaction::RepeatCountsOnce(const net::HttpResponse& response) const {
    if (response.Header("x-write-id") != writeId_) return false;
    // An id older than the server keeps them may be forgotten; a write sent before anyone wrote
    // down when is as old as that.
    auto retention = Seconds(response, "x-write-id-retention", kDefaultWriteIdRetention);
    auto age = std::chrono::milliseconds(MillisecondsSinceEpoch(database_.GetApp().Now()) - sentAtMs_);
    return sentAtMs_ > 0 && age < retention;
}

bool Transaction::WaitForSignIn() {
    if (!storedId_ || !database_.GetApp().GetAuth().IdToken().empty()) return false;
    Log::Info("Database -> stored transaction on /" + path_ + " waits for a signed-in player");
    database_.TransactionFinished(id_);  // destroys this; sign-in resumes it from the store
    return true;
}

void Transaction::Fetch() {
    if (WaitForSignIn()) return;
    database_.GetApp().Http().Send(Request("GET"), lifetime_.Guard([this](const net::HttpResponse& response) {
        if (response.Ok()) {
            auto value = net::ParseNetworkJson(response.body);
            std::string etag = response.Header("etag");
            if (value.is_discarded() || etag.empty()) {
                Defer(response, "the current value came without a readable body or ETag");
                return;
            }
            if (!refusal_.empty()) {
                // The location reads, so the write was refused by the rules, not by a closure.
                Finish({false, refusal_, {}});
                return;
            }
            if (sentUnanswered_ && !RepeatCountsOnce(response)) {
                sentUnanswered_ = false;
                // The location moved on from our base to exactly what we sent: our write landed.
                if (etag != sentEtag_ && value == sentValue_) {
                    Finish({true, {}, value});
                    return;
                }
            }
            sentUnanswered_ = false;
            Apply(std::move(value), etag);
        } else if (TokenMayBeAtFault(response)) {
            RefreshThen(&Transaction::Fetch, response.Describe());
        } else {
            // A refused read by a current token is a closed location: it opens again.
            refusal_.clear();
            Defer(response, response.Describe());
        }
    }));
}

void Transaction::Apply(nlohmann::json value, const std::string& etag) {
    if (WaitForSignIn()) return;
    MutableData data(std::move(value));
    TransactionResult result = handler_(data);
    if (!result.IsSuccess()) {
        Finish({false, {}, {}});
        return;
    }
    sentEtag_ = etag;
    sentValue_ = result.Value();
    sentAtMs_ = MillisecondsSinceEpoch(database_.GetApp().Now());
    if (storedId_) {
        database_.GetApp().Store().SetPendingAttempt(
            storedId_, nlohmann::json{{"etag", sentEtag_}, {"value", sentValue_}, {"sentAt", sentAtMs_}}.dump());
    }
    auto request = Request(sentValue_.is_null() ? "DELETE" : "PUT");
    request.headers.push_back("if-match: " + etag);
    request.resendable = false;  // a resend could meet our own landed write as a rival
    if (!sentValue_.is_null()) {
        request.headers.push_back("Content-Type: application/json");
        request.body = sentValue_.dump();
    }
    database_.GetApp().Http().Send(std::move(request), lifetime_.Guard([this](const net::HttpResponse& response) {
        OnWritten(response);
    }));
}

void Transaction::OnWritten(const net::HttpResponse& response) {
    if (response.Ok()) {
        // A captive portal or a proxy may answer 200 with a page of its own: only the
        // database's JSON says the write was made.
        if (net::ParseNetworkJson(response.body).is_discarded()) {
            sentUnanswered_ = true;
            Defer(response, "the answer to the write is not the database's");
            return;
        }
        Finish({true, {}, sentValue_});
        return;
    }
    if (response.error.empty() && response.status == 412) {
        auto current = net::ParseNetworkJson(response.body);
        std::string etag = response.Header("etag");
        if (++conflicts_ > kConflictsBeforeDeferral) {
            conflicts_ = 0;
            Defer(response, "too many conflicting writes");
            return;
        }
        // The 412 carries the new value, so a retry costs one write; a short jittered pause
        // keeps contenders from colliding in step.
        auto pause = RetryBackoff::Jitter(std::chrono::milliseconds(std::min(250, 4 << std::min(conflicts_, 6))));
        database_.GetApp().Http().After(
            pause, lifetime_.Guard([this, current = std::move(current), etag]() mutable {
                if (current.is_discarded() || etag.empty()) {
                    Fetch();
                } else {
                    Apply(std::move(current), etag);
                }
            }));
        return;
    }
    if (TokenMayBeAtFault(response)) {
        RefreshThen(&Transaction::Fetch, response.Describe());
        return;
    }
    if (response.error.empty() && response.status == 403) {
        // Final only when the location still reads: a closed location refuses writes too.
        refusal_ = response.Describe();
        Fetch();
        return;
    }
    // Anything else may pass (a timeout, a busy or closed server, a proxy's own answer).
    // Without an answer the write may still have landed; the next read tells.
    sentUnanswered_ = !response.error.empty() && !response.notSent;
    Defer(response, response.Describe());
}

void Transaction::RefreshThen(void (Transaction::*next)(), const std::string& why) {
    if (++authRetries_ > kAuthRetries) {
        authRetries_ = 0;
        Defer({}, "the backend refuses this player's token");
        return;
    }
    database_.GetApp().GetAuth().Refresh(lifetime_.Guard([this, next, why](bool) {
        // Nobody to sign in for an unstored transaction: its caller hears of the refusal.
        if (!durable_ && database_.GetApp().GetAuth().IdToken().empty()) return Finish({false, why, {}});
        (this->*next)();
    }));
}

void Transaction::Defer(const net::HttpResponse& response, const std::string& why) {
    if (!durable_ && ++deferrals_ > kDeferralsOfUnstored) {
        Finish({false, why, {}});
        return;
    }
    auto retryAfter = std::min(Seconds(response, "retry-after", std::chrono::seconds(0)), kMaxRetryAfter);
    auto delay = std::max<std::chrono::milliseconds>(deferBackoff_.Next(), retryAfter);
    Log::Warning("Database -> transaction on /" + path_ + " deferred (" + why + "); retrying in " +
                 std::to_string(delay.count()) + " ms");
    database_.GetApp().Http().After(delay, lifetime_.Guard([this] {
        authRetries_ = 0;
        Fetch();
    }));
}

void Transaction::Finish(TransactionOutcome outcome) {
    if (durable_ && !outcome.committed)
        Log::Error("Database -> stored transaction on /" + path_ +
                   (outcome.error.empty() ? " given up by its handler" : " refused for good: " + outcome.error));
    if (storedId_) database_.GetApp().Store().RemovePending(storedId_);
    source_.SetResult(std::move(outcome));
    database_.TransactionFinished(id_);  // destroys this
}

}  // namespace engine::realtime
