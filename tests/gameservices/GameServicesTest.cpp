/*
 * Checks a client that keeps achievements and best scores in a store on the device and forwards
 * them to a backend. ManualRemote takes the backend's place: it records sends and delayed work,
 * and nothing moves on until a test calls AnswerAll or RunLater. A test starts on an emptied
 * folder with the store open and no remote, so nothing is sent before SetRemote. Restart puts a
 * new client on the same file, so whatever it knows came from the store, and it needs SetRemote
 * again.
 */
#include "engine/gameservices/GameServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Log.h"
#include "tests/support/PerTestPath.h"

using namespace engine;
using engine::gameservices::GameServices;
using engine::gameservices::GameServicesRemote;

namespace {

// A backend the test answers by hand: sends and delayed work wait until the test runs them.
class ManualRemote final : public GameServicesRemote {
public:
    struct Send {
        std::string what;  // "achievement id" or "board=score"
        Done done;
    };

    bool ready = true;
    std::vector<Send> sends;
    // The delay is only recorded, never waited for, so tests can read the pause the client asked
    // for.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;

    bool Ready() const override { return ready; }
    void SendAchievement(const std::string& id, Done done) override { sends.push_back({id, std::move(done)}); }
    void SendScore(const std::string& board, std::int64_t best, Done done) override {
        sends.push_back({board + "=" + std::to_string(best), std::move(done)});
    }
    void After(std::chrono::milliseconds delay, std::function<void()> work) override {
        later.emplace_back(delay, std::move(work));
    }

    std::vector<std::string> What() const {
        std::vector<std::string> out;
        for (const auto& s : sends) out.push_back(s.what);
        return out;
    }
    // Answers every send so far with error (empty: stored).
    void AnswerAll(const std::string& error = {}) {
        // The list is emptied before the first answer because an answer may make the client send
        // again at once, which appends to sends. Such a new send stays for the next AnswerAll
        // instead of disturbing this loop.
        auto answering = std::move(sends);
        sends.clear();
        for (auto& s : answering) s.done(error);
    }
    void RunLater() {
        // Work that fails again schedules its next retry from inside this loop. That retry lands
        // in the emptied list, so one RunLater runs one round only.
        auto due = std::move(later);
        later.clear();
        for (auto& [delay, work] : due) work();
    }
};

class GameServicesTest : public testing::Test {
protected:
    GameServicesTest() {
        folder = snortlock::testsupport::PerTestPath("gameservices");
        // Removes what an aborted earlier run may have left, since a kept record would change what
        // the tests see.
        std::filesystem::remove_all(folder);
        services->Open(Path());
    }
    ~GameServicesTest() override {
        // The client goes first, so that its store is no longer in use when the folder is deleted.
        services.reset();
        std::filesystem::remove_all(folder);
    }
    std::string Path() const { return (folder / "gameservices.db").string(); }
    // Closes the store and opens it again in a new client, as the next run would.
    void Restart() {
        // The assignment destroys the old client before Open runs, so the two never use the file
        // at the same time.
        services = std::make_unique<GameServices>();
        services->Open(Path());
    }

    LogCapture log;
    std::filesystem::path folder;
    std::unique_ptr<GameServices> services = std::make_unique<GameServices>();
    std::shared_ptr<ManualRemote> remote = std::make_shared<ManualRemote>();
};

TEST_F(GameServicesTest, UnlocksAndBestScoresAreKeptOnTheDevice) {
    EXPECT_FALSE(services->IsUnlocked("winner5times"));
    EXPECT_EQ(services->BestScore("winners"), std::nullopt);
    services->Unlock("winner5times");
    services->SubmitScore("winners", 7);
    services->SubmitScore("winners", 3);
    // Zero is a real score: it must read back as 0, not as the nullopt of a board that has none.
    services->SubmitScore("losers", 0);
    Restart();
    EXPECT_TRUE(services->IsUnlocked("winner5times"));
    EXPECT_FALSE(services->IsUnlocked("winner50times"));
    EXPECT_EQ(services->BestScore("winners"), 7) << "a board keeps the best";
    EXPECT_EQ(services->BestScore("losers"), 0);
}

TEST_F(GameServicesTest, RefusesIdsThatCouldNameAnotherPlaceAndNegativeScores) {
    for (const char* id : {"", "../x", "a/b", "a.b", "with space", "$x"}) {
        services->Unlock(id);
        services->SubmitScore(id, 5);
        EXPECT_FALSE(services->IsUnlocked(id)) << id;
        EXPECT_EQ(services->BestScore(id), std::nullopt) << id;
    }
    services->SubmitScore("winners", -1);
    EXPECT_EQ(services->BestScore("winners"), std::nullopt);
    // A refused id or score must not be queued for a backend either, even though none is set yet.
    EXPECT_EQ(services->PendingCount(), 0);
}

TEST_F(GameServicesTest, SendsEachChangeOnceAndNothingTwice) {
    services->SetRemote(remote);
    services->Unlock("winner5times");
    // The first unlock is still unanswered here, so the repeat must be recognised from the record
    // and not from a finished send.
    services->Unlock("winner5times");
    services->SubmitScore("winners", 5);
    EXPECT_EQ(remote->What(), (std::vector<std::string>{"winner5times", "winners=5"}));
    remote->AnswerAll();
    EXPECT_EQ(services->PendingCount(), 0);
    services->SubmitScore("winners", 4);
    EXPECT_TRUE(remote->sends.empty()) << "not a new best";

    Restart();
    // Setting a remote sends whatever is still pending, so an empty list shows that the backend's
    // answers were saved along with the records.
    services->SetRemote(remote);
    EXPECT_TRUE(remote->sends.empty()) << "what the backend stored is not sent again after a restart";
}

TEST_F(GameServicesTest, WhileTheBackendCannotBeReachedChangesWaitAndGoOutLater) {
    remote->ready = false;
    services->SetRemote(remote);
    services->Unlock("loser5times");
    services->SubmitScore("losers", 5);
    EXPECT_TRUE(remote->sends.empty());
    ASSERT_EQ(remote->later.size(), 1u) << "one retry scheduled, not one per change";

    // Still unreachable: the pause grows, up to a minute.
    std::vector<long long> pauses;
    // Each turn reads the one scheduled pause and runs its work, which finds the backend still
    // unreachable and schedules the next. The pause doubles from 2000 ms; after 32000 it would be
    // 64000 and is held at 60000.
    for (int i = 0; i < 8; ++i) {
        pauses.push_back(remote->later.front().first.count());
        remote->RunLater();
    }
    EXPECT_EQ(pauses, (std::vector<long long>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));

    Restart();  // pending records survive the run
    // Drops the retry the previous client left behind, so that the sends below can only come from
    // the new one.
    remote->later.clear();
    remote->ready = true;
    services->SetRemote(remote);
    EXPECT_EQ(remote->What(), (std::vector<std::string>{"loser5times", "losers=5"}));
}

TEST_F(GameServicesTest, AFailedSendIsRetriedAndAScoreThatGrewOnTheWayFollows) {
    services->SetRemote(remote);
    services->SubmitScore("winners", 5);
    // The 5 is still unanswered, so the 6 only raises the stored best and waits.
    services->SubmitScore("winners", 6);
    EXPECT_EQ(remote->What(), (std::vector<std::string>{"winners=5"})) << "one send per board in flight";
    remote->AnswerAll("HTTP 503");
    EXPECT_EQ(services->PendingCount(), 1);
    ASSERT_EQ(remote->later.size(), 1u);
    remote->RunLater();
    // The retry sends the best score as it is now, 6, and not the 5 that failed.
    EXPECT_EQ(remote->What(), (std::vector<std::string>{"winners=6"}));
    services->SubmitScore("winners", 9);
    // This answer settles only the 6. As the best has grown to 9 meanwhile, the client sends 9
    // from within the answer, without a pause.
    remote->AnswerAll();
    EXPECT_EQ(remote->What(), (std::vector<std::string>{"winners=9"}));
    remote->AnswerAll();
    EXPECT_EQ(services->PendingCount(), 0);
}

TEST_F(GameServicesTest, AnswersForAGoneClientOrAReplacedRemoteAreIgnored) {
    services->SetRemote(remote);
    services->Unlock("sharer5times");
    auto other = std::make_shared<ManualRemote>();
    // The unlock has no answer yet, so the new remote is given it at once.
    services->SetRemote(other);
    remote->AnswerAll();
    EXPECT_EQ(services->PendingCount(), 1) << "the old remote's answer does not count";
    EXPECT_EQ(other->What(), (std::vector<std::string>{"sharer5times"}));
    // The remote still holds callbacks of the destroyed client. Running them must not touch it;
    // getting through the two calls is the whole check.
    services.reset();
    other->AnswerAll();
    other->RunLater();
}

TEST_F(GameServicesTest, AReplacedRemoteHoldingUnansweredSendsIsFreed) {
    services->SetRemote(remote);
    services->Unlock("sharer5times");
    services->SubmitScore("winners", 3);
    ASSERT_EQ(remote->sends.size(), 2u);  // never to be answered
    // The remote owns the unanswered callbacks. If one of them held a shared pointer back to the
    // remote, the two would keep each other alive and this weak pointer would never expire.
    std::weak_ptr<ManualRemote> replaced = remote;
    services->SetRemote(std::make_shared<ManualRemote>());
    remote.reset();
    EXPECT_TRUE(replaced.expired()) << "the pending answers keep the remote they were sent to";
}

TEST_F(GameServicesTest, UnreadableRecordsStartOverAndSayWhy) {
    // Closed first, so that the client neither holds the file nor writes over the damage made
    // below.
    services->Close();
    {
        PreferenceStore store;
        store.Open(Path());
        store.SetString("GAMESERVICES_RECORDS", "{not json");
        store.Save();
    }
    Restart();
    EXPECT_TRUE(log.Contains("GameServices -> The records in " + Path() + " cannot be read"));
    // Having dropped the unreadable text, the client must be able to save new records in its
    // place.
    services->Unlock("winner5times");
    Restart();
    EXPECT_TRUE(services->IsUnlocked("winner5times"));
}

// A store that cannot be made says which store it is and what it would have kept.
TEST_F(GameServicesTest, AStoreThatCannotBeMadeNamesItselfAndWhatItKeeps) {
    std::filesystem::create_directories(folder);
    { std::ofstream(folder / "a-file") << "not a folder"; }
    // The fixture has already opened a store of its own; its lines must not satisfy the checks
    // below.
    log.Clear();
    GameServices elsewhere;
    // The parent of this path is a regular file, so the folder cannot be made whatever rights the
    // test runs with.
    EXPECT_FALSE(elsewhere.Open((folder / "a-file" / "gameservices.db").string()));
    EXPECT_TRUE(log.Contains("GameServices -> ")) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_TRUE(log.Contains("Achievements and scores are kept in memory only."));
    EXPECT_FALSE(log.Contains("PlayerPrefs"));
}

}  // namespace
