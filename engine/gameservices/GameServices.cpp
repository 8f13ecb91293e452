/*
 * Keeps unlocked achievements and best scores in a local store and copies them to a remote when
 * one is set. A change goes into records_, is saved by Persist and then offered by Sync, which
 * sends what is not yet marked as sent. Completions pass through Owner, which drops stale ones,
 * and end in Settle, which saves the mark or schedules a retry. Sync can be called repeatedly,
 * since inFlight_ holds what is already under way.
 */
#include "engine/gameservices/GameServices.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/json/JsonConvert.h"

namespace engine::gameservices {
namespace {

constexpr const char* kRecordsKey = "GAMESERVICES_RECORDS";
constexpr std::chrono::milliseconds kFirstRetry{2000};
// The waits grow as 2, 4, 8, 16, 32 and then 60 seconds, until a send succeeds or a remote is set.
constexpr std::chrono::milliseconds kLastRetry{60000};

}  // namespace

GameServices::GameServices() : retryDelay_(kFirstRetry), self_(std::make_shared<GameServices*>(this)) {}

// Callbacks hold this cell weakly; clearing it as well means that one which has already locked it
// finds null and not a dead object.
GameServices::~GameServices() { *self_ = nullptr; }

GameServices& GameServices::Default() {
    static GameServices services;
    return services;
}

bool GameServices::IsValidId(const std::string& id) {
    // Ids become path segments in BackendGameServicesRemote, so a '/' must not get through. The
    // character is taken as unsigned because isalnum is undefined for negative values.
    return !id.empty() && id.size() <= 128 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

bool GameServices::Open(const std::string& path) {
    bool opened = store_.Open(path);
    // Emptied before reading, so a failed read does not leave the records of a store opened
    // earlier.
    records_ = {};
    inFlight_.clear();
    auto read = JsonConvert::DeserializeObject<Records>(store_.GetString(kRecordsKey));
    if (read.value)
        records_ = std::move(*read.value);
    else if (!read.error.empty())
        Log::Error(Format("GameServices -> The records in {0} cannot be read ({1}); starting without them.", path, read.error));
    // Sends what an earlier run saved but could not deliver, if a remote is already set.
    Sync();
    return opened;
}

void GameServices::Close() {
    store_.Close();
    records_ = {};
    inFlight_.clear();
}

bool GameServices::IsUnlocked(const std::string& achievement) const {
    const AchievementRecord* record = records_.achievements.Find(achievement);
    return record && record->unlocked;
}

void GameServices::Unlock(const std::string& achievement) {
    if (!IsValidId(achievement)) {
        Log::Error(Format("GameServices -> Not an achievement id: '{0}'", achievement));
        return;
    }
    AchievementRecord& record = records_.achievements[achievement];
    // A repeated unlock stops here and is neither saved nor sent again.
    if (record.unlocked) return;
    record.unlocked = true;
    Log::Info(Format("GameServices -> Achievement unlocked: {0}", achievement));
    // Saved before sending, so the unlock is not lost if the process ends before the remote
    // answers.
    Persist();
    Sync();
}

void GameServices::SubmitScore(const std::string& leaderboard, std::int64_t score) {
    if (!IsValidId(leaderboard)) {
        Log::Error(Format("GameServices -> Not a leaderboard id: '{0}'", leaderboard));
        return;
    }
    if (score < 0) {
        Log::Warning(Format("GameServices -> Score {0} for {1} ignored: scores are counts", score, leaderboard));
        return;
    }
    // Asked before operator[] creates the entry, as afterwards a first score could not be told
    // from a repeat. A first score of 0 is thus recorded.
    bool known = records_.leaderboards.ContainsKey(leaderboard);
    ScoreRecord& record = records_.leaderboards[leaderboard];
    if (known && score <= record.best) return;
    record.best = score;
    Persist();
    Sync();
}

std::optional<std::int64_t> GameServices::BestScore(const std::string& leaderboard) const {
    const ScoreRecord* record = records_.leaderboards.Find(leaderboard);
    return record ? std::optional(record->best) : std::nullopt;
}

void GameServices::SetRemote(std::shared_ptr<GameServicesRemote> remote) {
    remote_ = std::move(remote);
    // Owner ignores completions from the replaced remote, so these marks would never be cleared
    // and the new remote would not be sent those records.
    inFlight_.clear();
    retryScheduled_ = false;
    retryDelay_ = kFirstRetry;
    Sync();
}

int GameServices::PendingCount() const {
    int pending = 0;
    for (const auto& [id, record] : records_.achievements) pending += record.unlocked && !record.sent;
    // sent is the highest score the remote has confirmed: best 50 with sent 30 is pending.
    for (const auto& [id, record] : records_.leaderboards) pending += record.best > record.sent;
    return pending;
}

void GameServices::Sync() {
    if (!remote_ || PendingCount() == 0) return;
    if (!remote_->Ready()) {
        // Readiness is polled with the same growing delay as failed sends.
        ScheduleRetry();
        return;
    }
    std::weak_ptr<GameServices*> self = self_;
    // Weak: a remote that keeps its pending completions must not keep itself alive through them.
    std::weak_ptr<GameServicesRemote> remote = remote_;
    for (const auto& [id, record] : records_.achievements) {
        // The prefix keeps an achievement and a leaderboard with the same id apart; Settle cuts
        // off its two characters for the log.
        std::string flight = "a:" + id;
        if (!record.unlocked || record.sent || !inFlight_.insert(flight).second) continue;
        remote_->SendAchievement(id, [self, remote, flight, id](const std::string& error) {
            GameServices* owner = Owner(self, remote);
            if (!owner) return;
            if (error.empty()) owner->records_.achievements[id].sent = true;
            owner->Settle(flight, error);
        });
    }
    for (const auto& [board, record] : records_.leaderboards) {
        std::string flight = "l:" + board;
        if (record.best <= record.sent || !inFlight_.insert(flight).second) continue;
        // Fixed at the time of sending: if the best grows from 50 to 70 meanwhile, sent becomes 50
        // and the Sync in Settle sends 70.
        std::int64_t best = record.best;
        remote_->SendScore(board, best, [self, remote, flight, board, best](const std::string& error) {
            GameServices* owner = Owner(self, remote);
            if (!owner) return;
            ScoreRecord& stored = owner->records_.leaderboards[board];
            if (error.empty()) stored.sent = std::max(stored.sent, best);
            owner->Settle(flight, error);
        });
    }
}

GameServices* GameServices::Owner(const std::weak_ptr<GameServices*>& self,
                                 const std::weak_ptr<GameServicesRemote>& remote) {
    auto alive = self.lock();
    if (!alive || !*alive) return nullptr;
    auto sentTo = remote.lock();
    // Success at a replaced remote says nothing about what the current one holds.
    return sentTo && (*alive)->remote_ == sentTo ? *alive : nullptr;
}

void GameServices::Settle(const std::string& flight, const std::string& error) {
    inFlight_.erase(flight);
    if (!error.empty()) {
        Log::Warning(Format("GameServices -> Not stored on the backend yet ({0}): {1}", flight.substr(2), error));
        ScheduleRetry();
        return;
    }
    retryDelay_ = kFirstRetry;
    Persist();
    // A score may have grown while it was on its way.
    Sync();
}

void GameServices::ScheduleRetry() {
    // Several failures from one Sync share a single timer and so double the delay only once.
    if (retryScheduled_ || !remote_) return;
    retryScheduled_ = true;
    std::weak_ptr<GameServices*> self = self_;
    std::weak_ptr<GameServicesRemote> remote = remote_;
    remote_->After(retryDelay_, [self, remote] {
        GameServices* owner = Owner(self, remote);
        if (!owner) return;
        // Cleared before Sync, which may need to schedule the next try; ScheduleRetry would
        // otherwise return at once and the retries would stop.
        owner->retryScheduled_ = false;
        owner->Sync();
    });
    retryDelay_ = std::min(retryDelay_ * 2, kLastRetry);
}

void GameServices::Persist() {
    store_.SetString(kRecordsKey, JsonConvert::SerializeObject(records_));
    store_.Save();
}

}  // namespace engine::gameservices
