/*
 * Runs one database transaction as an optimistic loop: Fetch reads the value and its ETag, Apply
 * runs the handler and sends the result on condition that the ETag still matches, and OnWritten
 * judges the answer. Conflicts go back to Apply, token trouble goes through RefreshThen, and
 * passing failures go through Defer, which starts again at Fetch. A nonzero storedId_ marks a
 * transaction kept in the store, which outlives restarts and is retried without limit. Finish and
 * WaitForSignIn end the object's life, so nothing may touch members after them.
 */
#include "engine/net/backend/Transaction.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/backend/App.h"
#include "engine/net/backend/Auth.h"

namespace engine::backend {
namespace {

constexpr int kConflictsBeforeDeferral = 100;
constexpr int kDeferralsOfUnstored = 5;
constexpr int kAuthRetries = 2;

// Transport errors and 5xx answers are worth another try; other failures end the transaction
// unless a conflict or the token explains them.
bool Transient(const net::HttpResponse& response) { return !response.error.empty() || response.status >= 500; }

}  // namespace

Transaction::Transaction(Database& database, std::uint64_t id, std::string path, Database::TransactionHandler handler,
                         std::int64_t storedId, std::string attempt, std::string writeId,
                         net::TaskSource<TransactionOutcome> source)
    : database_(database), id_(id), path_(std::move(path)), handler_(std::move(handler)), storedId_(storedId),
      writeId_(std::move(writeId)), source_(std::move(source)) {
    if (!attempt.empty()) {
        // The process stopped after sending this write: whether it landed is unknown.
        auto json = nlohmann::json::parse(attempt, nullptr, false);
        // An attempt without an ETag cannot be compared with the server's state, so it is ignored
        // and the transaction starts fresh.
        if (json.is_object() && json.contains("etag") && json["etag"].is_string()) {
            sentEtag_ = json["etag"].get<std::string>();
            sentValue_ = json.value("value", nlohmann::json());
            sentUnanswered_ = true;
        }
    }
}

void Transaction::Start() { Fetch(); }

net::HttpRequest Transaction::Request(const std::string& method) {
    const auto& options = database_.GetApp().Options();
    // Remembered so that TokenMayBeAtFault can tell whether the token changed while the request
    // was under way.
    sentToken_ = database_.GetApp().GetAuth().IdToken();
    net::HttpRequest request;
    request.method = method;
    request.url = database_.Url(path_);
    // The write id stays the same across all attempts of this transaction.
    request.headers = {"X-Firebase-ETag: true", "X-Write-Id: " + writeId_};
    request.connectTimeout = options.connectTimeout;
    request.timeout = options.requestTimeout;
    return request;
}

bool Transaction::TokenMayBeAtFault(const net::HttpResponse& response) const {
    if (!response.error.empty() || (response.status != 401 && response.status != 403)) return false;
    const Auth& auth = database_.GetApp().GetAuth();
    // A 401 always points at the token. A 403 does so only if no token was sent, it has since been
    // replaced, or it has expired; with a current token it is a final refusal.
    return response.status == 401 || sentToken_.empty() || sentToken_ != auth.IdToken() || auth.IdTokenExpired();
}

bool Transaction::WaitForSignIn() {
    // Unstored transactions go on without a token. When this returns true the object is gone and
    // the caller must return at once.
    if (!storedId_ || !database_.GetApp().GetAuth().IdToken().empty()) return false;
    Log::Info("Database -> stored transaction on /" + path_ + " waits for a signed-in player");
    database_.TransactionFinished(id_);  // destroys this; sign-in resumes it from the store
    return true;
}

void Transaction::Fetch() {
    if (WaitForSignIn()) return;
    database_.GetApp().Http().Send(Request("GET"), lifetime_.Guard([this](const net::HttpResponse& response) {
        if (response.Ok()) {
            auto value = nlohmann::json::parse(response.body, nullptr, false);
            std::string etag = response.Header("etag");
            // Without an ETag there is nothing to make the write conditional on.
            if (value.is_discarded() || etag.empty()) {
                Defer("the current value came without a readable body or ETag");
                return;
            }
            const bool serverKeepsWriteIds = response.Header("x-write-id") == writeId_;
            // Say we sent 5 on ETag A and got no answer. Reading 5 under ETag B counts as our
            // write, and running the handler again would apply it twice; A again means it never
            // landed, and 7 under B means starting over from 7. When the server echoes the write
            // id this comparison is skipped and the handler runs again.
            if (sentUnanswered_ && !serverKeepsWriteIds) {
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
        } else if (Transient(response)) {
            Defer(response.Describe());
        } else {
            Finish({false, response.Describe(), {}});
        }
    }));
}

void Transaction::Apply(nlohmann::json value, const std::string& etag) {
    // Checked again because the player may have signed out during the read or the conflict pause.
    if (WaitForSignIn()) return;
    MutableData data(std::move(value));
    // Runs once per attempt, so a handler may be called many times and must derive its result from
    // the data it is given.
    TransactionResult result = handler_(data);
    if (!result.IsSuccess()) {
        // An empty error with committed false marks an abort by the handler, not a failure.
        Finish({false, {}, {}});
        return;
    }
    sentEtag_ = etag;
    sentValue_ = result.Value();
    // Recorded before the request leaves, so that after a restart the constructor can restore what
    // may have been written.
    if (storedId_) {
        database_.GetApp().Store().SetPendingAttempt(storedId_,
                                                    nlohmann::json{{"etag", sentEtag_}, {"value", sentValue_}}.dump());
    }
    // A null result means the node is to be removed, so it goes out as a DELETE without a body.
    auto request = Request(sentValue_.is_null() ? "DELETE" : "PUT");
    request.headers.push_back("if-match: " + etag);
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
        Finish({true, {}, sentValue_});
        return;
    }
    if (response.error.empty() && response.status == 412) {
        auto current = nlohmann::json::parse(response.body, nullptr, false);
        std::string etag = response.Header("etag");
        // The 101st conflict gives up the quick retries and waits out the longer backoff, with the
        // count starting over.
        if (++conflicts_ > kConflictsBeforeDeferral) {
            conflicts_ = 0;
            Defer("too many conflicting writes");
            return;
        }
        // The 412 carries the new value, so a retry costs one write; a short jittered pause
        // keeps contenders from colliding in step.
        auto pause = net::Backoff::Jitter(std::chrono::milliseconds(std::min(250, 4 << std::min(conflicts_, 6))));
        // The base given to Jitter is 8 ms at the first conflict, doubles to 128 at the fifth, and
        // stays at 250 from the sixth on.
        database_.GetApp().Http().After(
            pause, lifetime_.Guard([this, current = std::move(current), etag]() mutable {
                // A conflict answer lacking a readable value or ETag costs an extra read.
                if (current.is_discarded() || etag.empty()) {
                    Fetch();
                } else {
                    Apply(std::move(current), etag);
                }
            }));
        return;
    }
    if (TokenMayBeAtFault(response)) {
        // Goes back to the read rather than resending, as the value may have changed during the
        // refresh.
        RefreshThen(&Transaction::Fetch, response.Describe());
        return;
    }
    if (Transient(response)) {
        // Without an answer the write may still have landed; the next read tells.
        sentUnanswered_ = !response.error.empty() && !response.notSent;
        Defer(response.Describe());
        return;
    }
    Finish({false, response.Describe(), {}});
}

void Transaction::RefreshThen(void (Transaction::*next)(), const std::string& why) {
    // Two refreshes are tried; the third refusal defers, so a token that keeps failing cannot
    // cause a tight loop.
    if (++authRetries_ > kAuthRetries) {
        authRetries_ = 0;
        Defer("the backend refuses this player's token");
        return;
    }
    // The refresh result is ignored: the next request shows whether the token works.
    database_.GetApp().GetAuth().Refresh(lifetime_.Guard([this, next, why](bool) {
        // Nobody to sign in for an unstored transaction: its caller hears of the refusal.
        if (!storedId_ && database_.GetApp().GetAuth().IdToken().empty()) return Finish({false, why, {}});
        (this->*next)();
    }));
}

void Transaction::Defer(const std::string& why) {
    // An unstored transaction has a waiting caller, so its sixth deferral reports the failure.
    // Stored ones are not counted.
    if (!storedId_ && ++deferrals_ > kDeferralsOfUnstored) {
        Finish({false, why, {}});
        return;
    }
    auto delay = deferBackoff_.Next();
    Log::Warning("Database -> transaction on /" + path_ + " deferred (" + why + "); retrying in " +
                 std::to_string(delay.count()) + " ms");
    database_.GetApp().Http().After(delay, lifetime_.Guard([this] {
        // Each deferred round gets its full number of token refreshes again.
        authRetries_ = 0;
        Fetch();
    }));
}

void Transaction::Finish(TransactionOutcome outcome) {
    if (storedId_) {
        if (!outcome.committed)
            Log::Error("Database -> stored transaction on /" + path_ +
                       (outcome.error.empty() ? " given up by its handler" : " refused for good: " + outcome.error));
        // Removed whether committed, aborted or refused, so the transaction does not run again at
        // the next start.
        database_.GetApp().Store().RemovePending(storedId_);
    }
    // The result must be set before TransactionFinished, because source_ is destroyed along with
    // this object.
    source_.SetResult(std::move(outcome));
    database_.TransactionFinished(id_);  // destroys this
}

}  // namespace engine::backend
