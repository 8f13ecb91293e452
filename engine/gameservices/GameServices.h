#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/json/Dictionary.h"
#include "engine/json/JsonCodec.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/gameservices/GameServicesRemote.h"

namespace engine::gameservices {

// The platform's game services: achievements (unlocked or not) and leaderboards (the player's
// best score on each). Every change is kept on the device at once and sent to the backend
// when it can be reached, retried with a growing pause until it is stored there. Main thread.
class GameServices {
public:
    struct AchievementRecord {
        bool unlocked = false;
        bool sent = false;
    };
    struct ScoreRecord {
        std::int64_t best = 0;
        std::int64_t sent = -1;  // the best the backend has stored; -1 for none
    };
    struct Records {
        Dictionary<std::string, AchievementRecord> achievements;
        Dictionary<std::string, ScoreRecord> leaderboards;
    };

    GameServices();
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    static GameServices& Default();

    // Loads the records kept at path (created when absent). Until opened they live in memory.
    bool Open(const std::string& path);
    void Close();

    bool IsUnlocked(const std::string& achievement) const;
    // Unlocking twice changes nothing. Ids are letters, digits, '-' and '_'.
    void Unlock(const std::string& achievement);
    // Keeps the larger of the board's best and score (scores are counts: never below 0).
    void SubmitScore(const std::string& leaderboard, std::int64_t score);
    std::optional<std::int64_t> BestScore(const std::string& leaderboard) const;

    void SetRemote(std::shared_ptr<GameServicesRemote> remote);
    // Sends what the backend does not have yet (also done after every change).
    void Sync();
    // Records not yet stored on the backend.
    int PendingCount() const;

    static bool IsValidId(const std::string& id);

private:
    void Persist();
    void ScheduleRetry();
    // The services a completion belongs to; null once they are gone or use another remote.
    static GameServices* Owner(const std::weak_ptr<GameServices*>& self,
                               const std::weak_ptr<GameServicesRemote>& remote);
    void Settle(const std::string& flight, const std::string& error);

    PreferenceStore store_{"GameServices", "Achievements and scores"};
    Records records_;
    std::shared_ptr<GameServicesRemote> remote_;
    std::set<std::string> inFlight_;  // "a:<id>" and "l:<board>"
    bool retryScheduled_ = false;
    std::chrono::milliseconds retryDelay_;
    // Completions check it, as they may arrive after this object is gone.
    std::shared_ptr<GameServices*> self_;
};

SNORTLOCK_JSON_RECORD(GameServices::AchievementRecord, unlocked, sent)
SNORTLOCK_JSON_RECORD(GameServices::ScoreRecord, best, sent)
SNORTLOCK_JSON_RECORD(GameServices::Records, achievements, leaderboards)

}  // namespace engine::gameservices
