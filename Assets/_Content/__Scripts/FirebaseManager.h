#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/StaticEvent.h"
#include "engine/json/Dictionary.h"
#include "engine/json/JsonCodec.h"
#include "engine/net/Task.h"
#include "engine/net/realtime/DatabaseReference.h"
#include "engine/net/realtime/RemoteConfig.h"
#include "engine/net/realtime/User.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"

namespace engine::realtime {
class Database;
}

namespace com::Brackenlow::Snortlock {

// The game's one door to the backend: starts the client, subscribes the push handlers, signs
// the player in, loads the remote configuration and keeps the live mirrors of the two
// categories the game plays.
class FirebaseManager : public engine::Component {
public:
    // One clip of a category's catalogue; other fields of the record are ignored.
    struct Video {
        std::string uniqueKey;
        std::string url;
    };

    // The shared tallies of one clip.
    struct Vote {
        std::int32_t laughers = 0;
        std::int32_t notLaughers = 0;
        std::string ToJson() const;
    };

private:
    // The live mirror of a category's catalogue, keyed by each record's uniqueKey.
    class ReferenceVideos {
    public:
        explicit ReferenceVideos(std::string category);
        ~ReferenceVideos();
        ReferenceVideos(const ReferenceVideos&) = delete;
        ReferenceVideos& operator=(const ReferenceVideos&) = delete;
        Video GetVideo(const std::string& video) const;
        std::vector<std::string> GetVideos() const;
        bool IsReady() const;
        // After the server cancelled the subscription: forgets what it had and listens again.
        void ListenAgainIfCancelled();

    private:
        void Subscribe();
        void HandleVideoChildAdded(const engine::realtime::ChildChangedEventArgs& args);
        void HandleVideoChildChanged(const engine::realtime::ChildChangedEventArgs& args);
        void HandleVideoChildRemoved(const engine::realtime::ChildChangedEventArgs& args);
        // Logs the event and reads its record; false when there is nothing to apply.
        bool Read(const engine::realtime::ChildChangedEventArgs& args, const char* info, const char* error,
                  Video& record);

        std::string category;
        engine::Dictionary<std::string, Video> videos;
        engine::realtime::DatabaseReference reference;
        std::vector<std::uint64_t> subscriptions;
        bool cancelled = false;  // a database error ended the subscription
    };

    // The live mirror of a category's tallies, keyed by the node names under "votes/{0}".
    class ReferenceVotes {
    public:
        explicit ReferenceVotes(std::string category);
        ~ReferenceVotes();
        ReferenceVotes(const ReferenceVotes&) = delete;
        ReferenceVotes& operator=(const ReferenceVotes&) = delete;
        Vote GetVote(const std::string& video) const;
        void AddLaugher(const std::string& video);
        void AddNotLaugher(const std::string& video);
        // After the server cancelled the subscription: forgets what it had and listens again.
        void ListenAgainIfCancelled();

    private:
        void Subscribe();
        void AddVerdict(const std::string& video, const char* tally);
        void Cancelled(const char* error, const engine::realtime::ChildChangedEventArgs& args);
        void HandleVotesChildAdded(const engine::realtime::ChildChangedEventArgs& args);
        void HandleVotesChildChanged(const engine::realtime::ChildChangedEventArgs& args);
        void HandleVotesChildRemoved(const engine::realtime::ChildChangedEventArgs& args);

        std::string category;
        engine::Dictionary<std::string, Vote> votes;
        engine::realtime::DatabaseReference reference;
        std::vector<std::uint64_t> subscriptions;
        std::set<std::string> unsharable;  // clips whose verdicts were said to stay local
        bool cancelled = false;  // a database error ended the subscription
    };

    // The two mirrors of one category.
    class VideoCategory {
    public:
        explicit VideoCategory(const std::string& category);
        bool IsReady() const { return referenceVideos.IsReady(); }
        Video GetVideo(const std::string& video) const { return referenceVideos.GetVideo(video); }
        std::vector<std::string> GetVideos() const { return referenceVideos.GetVideos(); }
        Vote GetVote(const std::string& video) const { return referenceVotes.GetVote(video); }
        void AddLaugher(const std::string& video) { referenceVotes.AddLaugher(video); }
        void AddNotLaugher(const std::string& video) { referenceVotes.AddNotLaugher(video); }
        void ListenAgainIfCancelled() {
            referenceVideos.ListenAgainIfCancelled();
            referenceVotes.ListenAgainIfCancelled();
        }

    private:
        ReferenceVideos referenceVideos;
        ReferenceVotes referenceVotes;
    };

public:
    static inline engine::StaticEvent<> OnConfigCompleted;

    std::string forceCategorySpecials;
    std::string forceCategoryVideos;
    std::string categorySpecials;
    std::string categoryVideos;
    std::shared_ptr<engine::realtime::User> currentUser;

private:
    engine::Dictionary<std::string, std::unique_ptr<VideoCategory>> videoCategories;

public:
    engine::realtime::RemoteConfig::Defaults defaults;

    FirebaseManager();

    static FirebaseManager* Instance() { return instance.get(); }

    bool IsReady() const;
    bool IsAuthenticated() const { return currentUser && currentUser->IsValid(); }
    bool ConfigsFetched() const { return configsFetched; }
    const std::string& CategorySpecials() const;
    const std::string& CategoryVideos() const;

    void AddLaugher(const std::string& category, const std::string& key);
    void AddNotLaugher(const std::string& category, const std::string& key);
    Vote GetVote(const std::string& category, const std::string& video) const;
    Video GetVideo(const std::string& category, const std::string& video) const;
    std::vector<std::string> GetVideos(const std::string& category) const;
    // Subscribes again every mirror whose subscription the server cancelled (a location the
    // studio closed and may have opened again); the others are left as they are.
    void ListenAgain();

    // The stored transactions a verdict runs as (argument: "laughers" or "notLaughers");
    // registered on every database that takes verdicts, so that one left over from an earlier
    // run commits too.
    static constexpr const char* IncrementTallyTransaction = "FirebaseManager.IncrementTally";
    static constexpr const char* CreateTallyTransaction = "FirebaseManager.CreateTally";
    static void RegisterVoteTransactions(engine::realtime::Database& database);

    static void Reflect(engine::TypeBuilder<FirebaseManager>& type);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CheckDependency();
    void Load();
    engine::Routine FetchingConfigs();
    template <class T>
    void Track(engine::net::Task<T> task) {
        configStep = [task] { return task.Status(); };
    }
    engine::Routine Authenticating();

    // Written by the sign-in completion, read by Authenticating.
    struct SignInState {
        std::atomic<bool> success{false};
        std::atomic<bool> failure{false};
    };

    static inline engine::Ref<FirebaseManager> instance;
    std::shared_ptr<SignInState> signIn;
    std::function<engine::net::TaskStatus()> configStep;  // the FetchingConfigs step under way
    bool configsFetched = false;
    bool pushSubscribed = false;
};

SNORTLOCK_JSON_RECORD(FirebaseManager::Video, uniqueKey, url)
SNORTLOCK_JSON_RECORD(FirebaseManager::Vote, laughers, notLaughers)

}  // namespace com::Brackenlow::Snortlock
