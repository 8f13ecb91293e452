/*
 * Checks how GameController gathers watched flags by category and clip and when they reach the
 * preference store. The fixture opens a store in a temporary folder and puts a controller in a
 * scene whose clock moves only through runtime_.Step. Tests compare two views of the same key:
 * Stored asks the open PlayerPrefs, while StoredOnDisk opens the file separately. A registered
 * clip is in memory at once but on disk only after the frame ends or something forces the write.
 */
#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "tests/prefs/PrefsTestSupport.h"

using namespace com::Brackenlow::Snortlock;
using engine::PlayerPrefs;

namespace {

// A controller in a scene and a preference store in a fresh folder.
class CategoryStatsTest : public TempFolder {
protected:
    // The base goes first because Store() builds its path with the base's File.
    void SetUp() override {
        TempFolder::SetUp();
        ASSERT_TRUE(PlayerPrefs::Open(Store()));
        controller_ = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    }
    // Reverse order of SetUp: the store is closed before the base disposes of the folder it lies
    // in.
    void TearDown() override {
        PlayerPrefs::Close();
        TempFolder::TearDown();
    }
    std::string Store() const { return File("prefs.db"); }
    // The "<absent>" default tells a missing key from one that holds "{}" or an empty string.
    static std::string Stored() { return PlayerPrefs::GetString(Consts::PLayerPrefs_VideoStats, "<absent>"); }
    // What a fresh start of the game would read.
    static std::string StoredOnDisk(const std::string& path) {
        // A second store object on the same path sees what was written out, not what PlayerPrefs
        // still holds in memory.
        engine::PreferenceStore store;
        store.Open(path);
        return store.GetString(Consts::PLayerPrefs_VideoStats, "<absent>");
    }

    // As a member it is built before SetUp runs, so the scene exists when the GameObject is
    // created.
    engine::Runtime runtime_{engine::Runtime::Options{.virtualClock = true}};
    GameController* controller_ = nullptr;
};

TEST_F(CategoryStatsTest, FirstRunStoresEmptyStatsAtOnce) {
    controller_->LoadStats();
    EXPECT_EQ(controller_->stats.Count(), 0u);
    EXPECT_EQ(Stored(), "{}");
    EXPECT_EQ(StoredOnDisk(Store()), "{}");
}

TEST_F(CategoryStatsTest, RefreshAddsUnwatchedClipsInReportOrderAndSavesThemAtTheEndOfTheFrame) {
    controller_->SetEnabled(false);  // the stats alone, without the rounds
    controller_->LoadStats();
    controller_->RefreshStats("cat", "prank_1");
    controller_->RefreshStats("7", "prank_9");
    controller_->RefreshStats("cat", "prank_0");
    // The clips of one frame cost one save, when the frame ends.
    EXPECT_EQ(StoredOnDisk(Store()), "{}");
    runtime_.Step(1.0 / 60.0);
    // Order is that of first report, not sorted: "cat" stays ahead of "7" and prank_1 ahead of
    // prank_0. The report for "7" in between does not split "cat" into two entries.
    const std::string expected =
        R"({"cat":{"videoStats":{"prank_1":{"watched":false},"prank_0":{"watched":false}}},"7":{"videoStats":{"prank_9":{"watched":false}}}})";
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(StoredOnDisk(Store()), expected);

    // A clip already known keeps its flag, and the stats are written all the same.
    controller_->stats.Find("cat")->videoStats.Find("prank_1")->watched = true;
    // With the key gone, a refresh that skipped saving for a known clip would leave "<absent>"
    // here.
    PlayerPrefs::DeleteKey(Consts::PLayerPrefs_VideoStats);
    controller_->RefreshStats("cat", "prank_1");
    runtime_.Step(1.0 / 60.0);
    EXPECT_EQ(Stored(),
              R"({"cat":{"videoStats":{"prank_1":{"watched":true},"prank_0":{"watched":false}}},"7":{"videoStats":{"prank_9":{"watched":false}}}})");
}

// Whatever ends the frame early keeps its registrations: a load, a save, the controller's end.
TEST_F(CategoryStatsTest, ClipsRegisteredThisFrameSurviveALoadASaveAndTheControllersEnd) {
    const std::string expected = R"({"cat":{"videoStats":{"prank_1":{"watched":false}}}})";
    controller_->SetEnabled(false);
    controller_->LoadStats();
    controller_->RefreshStats("cat", "prank_1");
    // No Step has run since the registration, so the load itself has to write the pending clip
    // before it reads the store; otherwise the older "{}" would replace it.
    controller_->LoadStats();
    EXPECT_TRUE(controller_->stats.Find("cat")->videoStats.ContainsKey("prank_1"));
    EXPECT_EQ(StoredOnDisk(Store()), expected);

    // Empties the store on disk as well, so the text found at the end can only come from the
    // registration that follows.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    controller_->RefreshStats("cat", "prank_1");
    engine::Destroy(&controller_->gameObject());
    runtime_.Step(1.0 / 60.0);
    EXPECT_EQ(StoredOnDisk(Store()), expected);
}

TEST_F(CategoryStatsTest, LoadReadsStoredStatsBackInTheirOrder) {
    // "9" before "1" and "z" before "a" would both change under sorting, and category "1" has no
    // clips, so the round trip also shows that empty categories are kept.
    const std::string stored = R"({"9":{"videoStats":{"z":{"watched":true},"a":{"watched":false}}},"1":{"videoStats":{}}})";
    PlayerPrefs::SetString(Consts::PLayerPrefs_VideoStats, stored);
    controller_->LoadStats();
    ASSERT_EQ(controller_->stats.Count(), 2u);
    EXPECT_EQ(controller_->stats.begin()->first, "9");
    EXPECT_TRUE(controller_->stats.Find("9")->videoStats.Find("z")->watched);
    controller_->SaveStats();
    EXPECT_EQ(Stored(), stored);
}

TEST_F(CategoryStatsTest, UnreadableStoredStatsAreReportedOnceAndRewrittenEmpty) {
    struct Case {
        const char* text;
        bool reported;
    };
    // Empty text and "null" count as no stats and stay silent. Cut-off JSON, an array, a string
    // where a flag belongs and stray bytes each log one line.
    const Case cases[] = {
        {"", false},
        {"null", false},
        {R"({"cat":{"videoStats":{"prank_1":{"watched":fal)", true},
        {"[1,2,3]", true},
        {R"({"cat":{"videoStats":{"prank_1":{"watched":"yes"}}}})", true},
        {"\xff\xfe garbage", true},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        PlayerPrefs::SetString(Consts::PLayerPrefs_VideoStats, c.text);
        // Puts an entry in memory first, so the count of 0 shows that a load drops old stats even
        // when the stored text gives nothing.
        controller_->stats["stale"];
        controller_->LoadStats();
        EXPECT_EQ(controller_->stats.Count(), 0u) << c.text;
        EXPECT_EQ(Stored(), "{}") << c.text;
        EXPECT_EQ(log.Lines().size(), c.reported ? 1u : 0u) << c.text;
        if (c.reported) {
            EXPECT_TRUE(log.Contains("GameController -> Stored video stats cannot be read")) << c.text;
        }
    }
}

}  // namespace
