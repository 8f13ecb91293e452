/*
 * Turns each achievement or score into one write in the realtime database and reports the outcome
 * as text. PlayerId decides whose records are touched: Ready tests it, and both senders read it
 * again when they build their path, so callers check Ready first. An achievement is a plain
 * overwrite, while a score needs a read and compare, hence a transaction.
 */
#include "engine/gameservices/BackendGameServicesRemote.h"

#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/Database.h"
#include "engine/net/realtime/DatabaseReference.h"

namespace engine::gameservices {

std::string BackendGameServicesRemote::AchievementPath(const std::string& uid, const std::string& id) {
    return "gameServices/" + uid + "/achievements/" + id;
}

std::string BackendGameServicesRemote::LeaderboardPath(const std::string& uid, const std::string& board) {
    return "gameServices/" + uid + "/leaderboards/" + board;
}

// A valid user is not enough: while the id token is empty the result is empty too, and Ready stays
// false.
std::string BackendGameServicesRemote::PlayerId() const {
    auto user = app_->GetAuth().CurrentUser();
    return user && user->IsValid() && !app_->GetAuth().IdToken().empty() ? user->UserId() : std::string();
}

bool BackendGameServicesRemote::Ready() const { return !PlayerId().empty(); }

// Storing the same true twice leaves the same record, so a repeated send does no harm.
void BackendGameServicesRemote::SendAchievement(const std::string& id, Done done) {
    auto write = app_->GetDatabase().GetReference(AchievementPath(PlayerId(), id)).SetRawJsonValueAsync("true");
    write.ContinueWith([done = std::move(done)](const net::Task<>& task) {
        done(task.IsCompletedSuccessfully() ? std::string() : task.IsFaulted() ? task.Error() : "canceled");
    });
}

void BackendGameServicesRemote::SendScore(const std::string& board, std::int64_t best, Done done) {
    // With 500 stored, a best of 400 or 500 aborts and 600 replaces it. A missing or non-integer
    // value is overwritten.
    auto raise = [best](realtime::MutableData& data) {
        nlohmann::json current = data.Value();
        if (current.is_number_integer() && current.get<std::int64_t>() >= best) return realtime::TransactionResult::Abort();
        data.SetValue(best);
        return realtime::TransactionResult::Success(data);
    };
    auto transaction = app_->GetDatabase().GetReference(LeaderboardPath(PlayerId(), board)).RunTransaction(raise);
    transaction.ContinueWith([done = std::move(done)](const net::Task<realtime::TransactionOutcome>& task) {
        // Checked before Result() is read, as only a successful task has an outcome.
        if (!task.IsCompletedSuccessfully()) {
            done(task.IsFaulted() ? task.Error() : "canceled");
            return;
        }
        // Aborted without an error: the board already holds this score or a better one.
        done(task.Result().error);
    });
}

void BackendGameServicesRemote::After(std::chrono::milliseconds delay, std::function<void()> work) {
    app_->Http().After(delay, std::move(work));
}

}  // namespace engine::gameservices
