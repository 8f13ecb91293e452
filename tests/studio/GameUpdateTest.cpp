/*
 * Checks when the game tells the player that an update is due, and that the update opens the right
 * page. A table of games is fetched with retries, the running game is found in it by its
 * identifier, and its minimum version is compared with the running version and build as one
 * number. Some tests write the table into the manager and call the comparison directly; the others
 * script web answers and run the clock. The fixture counts how often the update event is raised.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "studio/GameUpdate/Scripts/GameUpdateManager.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "tests/studio/StudioFixture.h"

using namespace engine;
using Tarn::GameUpdate::GameUpdateManager;
using Tarn::Shared::Config;
using Tarn::Shared::GameConfigManager;

namespace {

const std::string kTable = "http://db.test/flamelink/environments/production/content/gameVersion/en-US.json";

std::string Table(const std::string& minimum) {
    return R"({"skyrun": {"identifierAndroid": "com.brackenlowgames.skyrun", "minAndroidVersion": "9.9.9.9"},
               "snortlock": {"title": "Snortlock", "identifierAndroid": "com.brackenlowgames.snortlock",
                             "minAndroidVersion": ")" + minimum + R"(", "urlAndroid": "https://play.test/snortlock"}})";
}

class GameUpdateTest : public studio_test::StudioFixture {
protected:
    GameUpdateTest() { Running("1.2.0", 17); }
    // The event is static and outlives the fixture, while the handler captures this. Left
    // subscribed, it would write into a destroyed object during a later test.
    ~GameUpdateTest() override { GameUpdateManager::OnGameUpdateAvailable.Unsubscribe(subscription); }

    // Reuses the config manager if there is one, so a test can switch to another version halfway
    // through.
    void Running(const std::string& version, int build) {
        if (!GameConfigManager::Instance()) GameObject::Create("GameConfig")->AddComponent<GameConfigManager>();
        GameConfigManager::Instance()->android = std::make_shared<Config>("com.brackenlowgames.snortlock", version, build, "", "");
    }
    GameUpdateManager* Manager() {
        if (!manager) manager = GameObject::Create("GameUpdate")->AddComponent<GameUpdateManager>();
        return manager;
    }
    // Replaces the whole table with one entry and sets the key by hand, so the comparison is
    // tested without any fetching or matching.
    bool Check(const std::string& minimum) {
        Manager()->games = {};
        Manager()->games["snortlock"] = {"Snortlock", "com.brackenlowgames.snortlock", minimum, "", "", "", ""};
        Manager()->currentGameKey = "snortlock";
        return Manager()->CheckUpdate();
    }

    GameUpdateManager* manager = nullptr;
    int raised = 0;
    StaticEvent<>::Id subscription = GameUpdateManager::OnGameUpdateAvailable.Subscribe([this] { ++raised; });
};

TEST_F(GameUpdateTest, TheRunningBuildIsComparedAsAWholeNumberOfItsDigits) {
    struct Case {
        const char* minimum;
        bool update;
    } cases[] = {{"1.2.0.18", true}, {"1.2.0.17", false}, {"1.1.9.99", false}, {"1.2.018", true},
                 {"1.2.0-beta", false}, {"", false}, {"v1", false},
                 // Read as a whole number is read: white space around it and a plus sign are fine.
                 {" 1.2.0.18", true}, {"1.2.0.18 \n", true}, {"+1.2.0.18", true}, {"\t+1.2.0.18 ", true},
                 {"1.2. 0.18", false}, {"++1.2.0.18", false}, {" ", false}, {"+", false}};
    for (const auto& c : cases) EXPECT_EQ(Check(c.minimum), c.update) << c.minimum;

    Running("1.10.0", 1);  // 11001 < 19999: the digit layouts must match
    EXPECT_TRUE(Check("1.9.9.99"));
}

TEST_F(GameUpdateTest, WithoutTheRunningGameInTheTableNothingIsDue) {
    Manager()->games["skyrun"] = {"Sky Run", "com.brackenlowgames.skyrun", "99.0.0.0", "https://play.test/skyrun", "", "", ""};
    EXPECT_FALSE(Manager()->CheckUpdate());
    Manager()->UpdateGame();  // nothing to open
    EXPECT_FALSE(log.Contains("WebPage"));
}

TEST_F(GameUpdateTest, TheTableIsRetriedSilentlyUntilReadThenTheUpdateIsAnnounced) {
    // Trials come half a second apart, the first one after a wait as well, so all three fit well
    // within the time run below.
    web->Queue(kTable, studio_test::ScriptedWebClient::Fail("Connection refused"));
    web->Queue(kTable, studio_test::ScriptedWebClient::Ok("null"));
    web->Queue(kTable, studio_test::ScriptedWebClient::Ok(Table("1.2.0.18")));
    Manager();
    Run(0.45);
    EXPECT_EQ(web->Count(kTable), 0);
    Run(3);
    EXPECT_EQ(web->Count(kTable), 3) << "not fetched again once read";
    EXPECT_EQ(Manager()->currentGameKey, "snortlock");
    EXPECT_TRUE(Manager()->CheckUpdate());
    // The count covers the manager's own check and the direct call above, so the two together
    // raise the event once.
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(log.Lines().empty()) << "failures are silent";

    studio_test::RecordedOpener opener(root / "opened.txt");
    Manager()->UpdateGame();
    EXPECT_EQ(opener.Wait(1), "https://play.test/snortlock\n");
}

// A number where text belongs is read as its text; a field with no reading is left out and
// named; the rest of the table stands, so the update is still found.
TEST_F(GameUpdateTest, AWronglyTypedFieldCostsOnlyThatField) {
    web->Always(kTable, studio_test::ScriptedWebClient::Ok(R"({
        "skyrun": {"title": 5, "identifierAndroid": "com.brackenlowgames.skyrun", "urlAndroid": {"page": 1}},
        "snortlock": {"title": true, "identifierAndroid": "com.brackenlowgames.snortlock",
                      "minAndroidVersion": 12018, "urlAndroid": "https://play.test/snortlock"}})"));
    Manager();
    Run(1);
    EXPECT_EQ(web->Count(kTable), 1) << "read at the first trial";
    EXPECT_EQ(Manager()->currentGameKey, "snortlock");
    ASSERT_TRUE(Manager()->games.Find("skyrun"));
    EXPECT_EQ(Manager()->games.Find("skyrun")->title, "5");
    // The object has no reading as text, so the field keeps its empty default while the game's
    // other fields are filled.
    EXPECT_EQ(Manager()->games.Find("skyrun")->urlAndroid, "");
    EXPECT_EQ(Manager()->games.Find("snortlock")->minAndroidVersion, "12018");
    EXPECT_TRUE(Manager()->CheckUpdate()) << "the running 1.2.0 build 17 is 12017";
    EXPECT_TRUE(log.Contains("GameUpdateManager -> Table field skyrun.urlAndroid has no sensible reading and is left out"));
}

TEST_F(GameUpdateTest, AnAnswerThatIsNoTableIsAFailedTrialAndTheTableInForceStays) {
    // Null, an array, a bare string, an empty body and a table cut off in the middle. The last one
    // begins correctly, so a reader that filled the table as it went would leave 9.9 or nothing
    // behind.
    const char* answers[] = {"null", "[1, 2]", "\"snortlock\"", "", R"({"snortlock": {"minAndroidVersion": "9.9)"};
    for (const char* answer : answers) web->Queue(kTable, studio_test::ScriptedWebClient::Ok(answer));
    web->Queue(kTable, studio_test::ScriptedWebClient::Ok(Table("1.2.0.18")));
    // This minimum is 10001, below the running 12017. As long as this table is in force no update
    // is due, and the final one with 12018 changes that.
    Manager()->games["snortlock"] = {"Snortlock", "com.brackenlowgames.snortlock", "1.0.0.1", "", "", "", ""};
    Manager()->currentGameKey = "snortlock";
    for (std::size_t trial = 1; trial <= std::size(answers); ++trial) {
        // Waiting for the exact number of requests ties each check to its own answer; the short
        // run afterwards stays well below the half second between trials.
        ASSERT_TRUE(RunUntil([&] { return web->Count(kTable) == static_cast<int>(trial); })) << trial;
        Run(0.1);  // answered, the next trial not yet asked
        EXPECT_EQ(Manager()->games.Count(), 1u) << answers[trial - 1];
        EXPECT_EQ(Manager()->games["snortlock"].minAndroidVersion, "1.0.0.1") << answers[trial - 1];
        EXPECT_FALSE(Manager()->CheckUpdate()) << answers[trial - 1];
    }
    Run(1);
    EXPECT_TRUE(Manager()->CheckUpdate()) << "the table that is one is read";
    EXPECT_EQ(raised, 1);
}

TEST_F(GameUpdateTest, RegainingFocusChecksAgainButNeverTwiceAtOnce) {
    web->Always(kTable, studio_test::ScriptedWebClient::Ok(Table("1.0.0.1")));
    // Keeps the first trial open without an answer, so the focus changes below fall in the middle
    // of it.
    web->Hold(kTable);
    Manager();
    Run(0.6);
    ASSERT_EQ(web->Count(kTable), 1);
    runtime.SetFocus(false);
    runtime.SetFocus(true);
    runtime.SetFocus(false);
    runtime.SetFocus(true);
    Run(1);
    EXPECT_EQ(web->Count(kTable), 1) << "a trial is under way";
    web->Release(kTable);
    Run(0.1);
    EXPECT_FALSE(Manager()->CheckUpdate());
    EXPECT_EQ(raised, 0);

    runtime.SetFocus(false);
    runtime.SetFocus(true);
    Run(1);
    EXPECT_EQ(web->Count(kTable), 2) << "back in focus after the check: a new one";
}

}  // namespace
