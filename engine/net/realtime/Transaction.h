#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/RetryBackoff.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Lifetime.h"
#include "engine/net/Task.h"
#include "engine/net/realtime/Database.h"

namespace engine::realtime {

// One transaction: read the value and its ETag, run the handler, write conditionally; on 412
// run the handler again on the value the server returned, after a jittered pause. A write
// that cannot be made now is retried later; a stored one is never given up, and waits while
// no player is signed in. Only the rules' refusal of a current token is final. Every write
// carries the transaction's write id: a server that keeps them answers a repeat of a landed
// write as written, so after a lost answer the write is simply sent again; with a server that
// does not, or once the write is older than the server keeps ids, the re-read decides whether
// it landed.
class Transaction {
public:
    Transaction(Database& database, std::uint64_t id, std::string path, Database::TransactionHandler handler,
                std::int64_t storedId, bool durable, std::string attempt, std::string writeId,
                net::TaskSource<TransactionOutcome> source);

    void Start();

private:
    void Fetch();
    void Apply(nlohmann::json value, const std::string& etag);
    void OnWritten(const net::HttpResponse& response);
    // Waits out the back-off, or the answer's Retry-After when longer, and reads again.
    void Defer(const net::HttpResponse& response, const std::string& why);
    // True when the read's answer says a repeat of our unanswered write would count once: the
    // server echoes our write id and keeps ids for longer than that write is old.
    bool RepeatCountsOnce(const net::HttpResponse& response) const;
    // A 401, or a 403 to a request sent without a valid current token: the token may be at
    // fault, not the rules, so such a refusal is never final.
    bool TokenMayBeAtFault(const net::HttpResponse& response) const;
    void RefreshThen(void (Transaction::*next)(), const std::string& why);
    // True (and this is gone) when a stored transaction must wait for a signed-in player.
    bool WaitForSignIn();
    void Finish(TransactionOutcome outcome);
    net::HttpRequest Request(const std::string& method);

    Database& database_;
    std::uint64_t id_;
    std::string path_;
    Database::TransactionHandler handler_;
    std::int64_t storedId_;  // 0 when not stored
    bool durable_;           // never given up (stored, or kept in memory when storing failed)
    std::string writeId_;
    std::string sentToken_;  // the id token the last request carried
    net::TaskSource<TransactionOutcome> source_;
    // The last write sent: its base ETag and value, to tell after a lost answer whether it landed.
    std::string sentEtag_;
    nlohmann::json sentValue_;
    std::int64_t sentAtMs_ = 0;  // wall-clock time of that write, 0 when unknown
    bool sentUnanswered_ = false;
    // A write refused to a current token, final once a read shows the location is not closed.
    std::string refusal_;
    int conflicts_ = 0;
    int deferrals_ = 0;
    int authRetries_ = 0;
    RetryBackoff deferBackoff_{1, 30, RetryBackoff::Spread::UpperHalf};
    net::Lifetime lifetime_;
};

}  // namespace engine::realtime
