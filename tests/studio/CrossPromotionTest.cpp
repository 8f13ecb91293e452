/*
 * Checks how the promotion manager reads its table, caches the other games' clips and picks one to
 * promote, using scripted web answers and simulated time. Most tests script the answers, create
 * the manager through the fixture, run the clock and then look at requests, log lines and files.
 * The files in the data folder link the two halves: downloading puts them there, and GetGame
 * offers a game once one of its clips is found. Answers and files that should affect the first
 * trial must be set up before time runs. Tests of picking and opening alone fill the table
 * directly and let no time pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Random.h"
#include "engine/json/JsonConvert.h"
#include "engine/scene/GameObject.h"
#include "studio/CrossPromotion/Scripts/CrossPromotionManager.h"
#include "studio/CrossPromotion/Scripts/PromoFileName.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "tests/studio/StudioFixture.h"
#include "tests/support/WholeClip.h"

using namespace engine;
using Tarn::CrossPromotion::CrossPromotionManager;
using Tarn::CrossPromotion::PromoFileName;
using Tarn::Shared::Config;
using Tarn::Shared::GameConfigManager;
using studio_test::ReadFile;
using studio_test::WriteFile;
using snortlock::testsupport::WholeClip;

namespace {

const std::string kTable = "http://db.test/flamelink/environments/production/content/crossPromotion/en-US.json";

// This game, two other games with videos and one without.
const char* kPromos = R"({
  "snortlock": {"title": "Snortlock", "identifierAndroid": "com.brackenlowgames.snortlock",
                "urlAndroid": "https://play.test/snortlock",
                "videos": [{"uniqueKey": "s1", "url": "http://files.test/s1.mp4"}]},
  "skyrun": {"title": "Sky Run", "identifierAndroid": "com.brackenlowgames.skyrun", "urlAndroid": "https://play.test/skyrun",
             "identifierIOS": "ios.skyrun", "extra": 7,
             "videos": [{"uniqueKey": "a1", "url": "http://files.test/a1.mp4"},
                        {"uniqueKey": "a2", "url": "http://files.test/a2.mp4"}]},
  "tidepool": {"title": "Tide Pool Panic", "identifierAndroid": "com.brackenlowgames.tidepool",
               "urlAndroid": "https://play.test/tidepool",
               "videos": [{"uniqueKey": "t1", "url": "http://files.test/t1.mp4"}]},
  "novideo": {"title": "No Video", "identifierAndroid": "com.brackenlowgames.novideo", "urlAndroid": "https://play.test/nv"}
})";

class CrossPromotionTest : public studio_test::StudioFixture {
protected:
    // This identifier is what the manager matches against identifierAndroid, which is how it
    // arrives at "snortlock" as the key of the running game.
    CrossPromotionTest() {
        auto* config = GameObject::Create("GameConfig")->AddComponent<GameConfigManager>();
        config->android = std::make_shared<Config>("com.brackenlowgames.snortlock", "1.2.0", 17, "", "");
    }

    // Created at the first call and kept, so a test can script answers and place files first, then
    // use the same manager throughout.
    CrossPromotionManager* Manager() {
        if (!manager) manager = GameObject::Create("CrossPromotion")->AddComponent<CrossPromotionManager>();
        return manager;
    }
    // These are standing answers. Answers a test adds with Queue are used up first, whichever was
    // set first, and then these take over.
    void ServeAllVideos() {
        for (const char* name : {"s1", "a1", "a2", "t1"})
            web->Always(std::string("http://files.test/") + name + ".mp4", studio_test::ScriptedWebClient::Ok(WholeClip(std::string("bytes of ") + name)));
    }
    // Runs until the table has been read and every video of the other games is on disk.
    void DownloadEverything() {
        // Five seconds leave ample room for the half-second wait before the table and three
        // downloads spaced half a second apart.
        web->Always(kTable, studio_test::ScriptedWebClient::Ok(kPromos));
        ServeAllVideos();
        Manager();
        Run(5);
        ASSERT_TRUE(log.Contains("CrossPromotionManager -> Caching Videos Done!"));
    }
    // Gives the parsed table without any request. The result is dereferenced unchecked, so kPromos
    // has to stay readable as a table.
    static CrossPromotionManager::Promos Table() {
        return *JsonConvert::DeserializeObject<CrossPromotionManager::Promos>(kPromos).value;
    }
    // For tests that care about the chosen key alone; the clip path and the title are dropped.
    std::string GetGame() {
        std::optional<std::string> promo;
        std::string title;
        return Manager()->GetGame(promo, title);
    }

    CrossPromotionManager* manager = nullptr;
};

TEST_F(CrossPromotionTest, RetriesTheTableEveryHalfSecondUntilOneIsRead) {
    // Four answers that are no table, each in its own way: no connection, text that is not JSON,
    // JSON null, and an array around an otherwise plausible object. The fifth is read, which gives
    // the five trials and four errors counted below.
    web->Queue(kTable, studio_test::ScriptedWebClient::Fail("Cannot connect to destination host"));
    web->Queue(kTable, studio_test::ScriptedWebClient::Ok("<html>maintenance</html>"));
    web->Queue(kTable, studio_test::ScriptedWebClient::Ok("null"));
    web->Queue(kTable, studio_test::ScriptedWebClient::Ok(R"([{"skyrun": {"videos": []}}])"));
    web->Queue(kTable, studio_test::ScriptedWebClient::Ok(kPromos));
    ServeAllVideos();
    Manager();

    Run(0.45);
    EXPECT_EQ(web->Count(kTable), 0) << "the first trial waits half a second";
    Run(0.1);
    EXPECT_EQ(web->Count(kTable), 1);
    // Far longer than the remaining four trials take, so a fetch after the successful one would
    // show up in the count.
    Run(10);
    EXPECT_EQ(web->Count(kTable), 5) << "never fetched again once read";
    EXPECT_EQ(log.Count("CrossPromotionManager -> Downloading Promos Trial"), 5);
    EXPECT_EQ(log.Count("CrossPromotionManager ->  Downloading Promos Error: "), 4);
    EXPECT_TRUE(log.Contains("CrossPromotionManager ->  Downloading Promos Error: Cannot connect to destination host"));
    EXPECT_EQ(log.Count("CrossPromotionManager -> Downloading Promos Done!"), 1);
    // All four games are kept, including the running one and the one without videos; they are
    // passed over later, when downloading and picking.
    EXPECT_EQ(Manager()->promos.Count(), 4u);
    EXPECT_EQ(Manager()->currentGameKey, "snortlock");
}

TEST_F(CrossPromotionTest, AFailedTableKeepsTheAuthoredOneAndThePromotionFallsBack) {
    web->Always(kTable, studio_test::ScriptedWebClient::Ok("[1, 2]"));
    // The last field is the list of videos. It is empty here, so this game has nothing to show and
    // cannot be picked.
    Manager()->promos["authored"] = {"Authored", "com.x", "https://play.test/authored", "", "", {}};
    Run(3);
    EXPECT_EQ(Manager()->promos.Count(), 1u);
    // Starts with a value to prove that GetGame clears it on the fallback; a caller reusing the
    // variable would otherwise play the clip of an earlier pick.
    std::optional<std::string> promo = "stale";
    std::string title;
    EXPECT_EQ(Manager()->GetGame(promo, title), "tarn");
    EXPECT_FALSE(promo.has_value());
    EXPECT_EQ(title, "Brackenlow Games");
}

TEST_F(CrossPromotionTest, CachesTheOtherGamesVideosHalfASecondApartAndSkipsItsOwn) {
    DownloadEverything();
    // The first request is the table's, so it is left out. What remains must match in order as
    // well as in content.
    std::vector<std::string> videos(web->requests.begin() + 1, web->requests.end());
    EXPECT_EQ(videos, (std::vector<std::string>{"http://files.test/a1.mp4", "http://files.test/a2.mp4", "http://files.test/t1.mp4"}))
        << "this game's own video and the game without videos cost no download";
    EXPECT_EQ(ReadFile(DataFile("Sky Run_skyrun_a1.mp4")), WholeClip("bytes of a1"));
    EXPECT_EQ(ReadFile(DataFile("Tide Pool Panic_tidepool_t1.mp4")), WholeClip("bytes of t1"));
    EXPECT_FALSE(std::filesystem::exists(DataFile("Snortlock_snortlock_s1.mp4")));
    for (const auto& entry : std::filesystem::directory_iterator(root / "data"))
        EXPECT_EQ(entry.path().extension(), ".mp4") << "no temporary file left: " << entry.path();
}

TEST_F(CrossPromotionTest, AFailedVideoIsRetriedAndCachingEndsWhenAllAreOnDisk) {
    web->Always(kTable, studio_test::ScriptedWebClient::Ok(kPromos));
    ServeAllVideos();
    // Two queued failures come before the standing good answer, hence three requests for a2 in
    // total.
    web->Queue("http://files.test/a2.mp4", studio_test::ScriptedWebClient::Fail("HTTP/1.1 404 Not Found"));
    web->Queue("http://files.test/a2.mp4", studio_test::ScriptedWebClient::Fail("HTTP/1.1 500 Internal Server Error"));
    // The request for t1 is made but its answer is kept back until Release. This shows that
    // caching is reported as done when the last clip is on disk, not when the last request has
    // been sent.
    web->Hold("http://files.test/t1.mp4");
    Manager();
    Run(5);
    EXPECT_EQ(web->Count("http://files.test/a2.mp4"), 3);
    EXPECT_TRUE(log.Contains("VideoDownloadHandler -> Error Downloading Video @http://files.test/a2.mp4 -> HTTP/1.1 404 Not Found"));
    EXPECT_FALSE(log.Contains("CrossPromotionManager -> Caching Videos Done!")) << "t1 is still on its way";
    web->Release("http://files.test/t1.mp4");
    Run(0.1);
    EXPECT_EQ(log.Count("CrossPromotionManager -> Caching Videos Done!"), 1);
    EXPECT_TRUE(log.Contains("VideoDownloadHandler -> Video @http://files.test/t1.mp4 Download Succeeded & Cached @" +
                             DataFile("Tide Pool Panic_tidepool_t1.mp4")));
}

// A video that never downloads waits 0.5 s, then 1, 2, 4 ... up to 30 s between tries, and
// logs its streak at the first failure and at each doubling of it, not at every try.
TEST_F(CrossPromotionTest, AVideoThatKeepsFailingBacksOffAndLogsItsStreakSparingly) {
    const std::string broken = "http://files.test/a2.mp4";
    web->Always(kTable, studio_test::ScriptedWebClient::Ok(kPromos));
    ServeAllVideos();
    web->Always(broken, studio_test::ScriptedWebClient::Fail("HTTP/1.1 404 Not Found"));
    Manager();
    Run(60);
    // Tries at about 0, 0.5, 1.5, 3.5, 7.5, 15.5 and 31.5 s after the first.
    EXPECT_GE(web->Count(broken), 6);
    EXPECT_LE(web->Count(broken), 8);
    // The next line would come at failure 8, but that try is due 30 s after the one at 31.5 s,
    // beyond the end of the run.
    EXPECT_EQ(log.Count("Error Downloading Video @" + broken), 3);  // failures 1, 2 and 4
    // The wait doubles from 0.5 s with each failure: 0.5, 1, 2 and then 4 s after the fourth.
    EXPECT_TRUE(log.Contains("VideoDownloadHandler -> Error Downloading Video @" + broken +
                             " -> HTTP/1.1 404 Not Found (4 failures in a row; next try in 4 s)"));
    EXPECT_TRUE(log.Contains("Download Succeeded & Cached @" + DataFile("Sky Run_skyrun_a1.mp4")));
}

// Thousands of broken videos share the game's one budget for failing background fetches: a
// few requests a minute in all, not one streak of retries each.
TEST_F(CrossPromotionTest, ManyFailingVideosShareOneBudgetOfRetries) {
    nlohmann::json videos = nlohmann::json::array();
    for (int i = 0; i < 200; ++i) {
        std::string url = "http://files.test/broken" + std::to_string(i) + ".mp4";
        videos.push_back({{"uniqueKey", "b" + std::to_string(i)}, {"url", url}});
        // Every address fails for good, so no success can free the budget and each request counts
        // against it.
        web->Always(url, studio_test::ScriptedWebClient::Fail("HTTP/1.1 404 Not Found"));
    }
    web->Always(kTable, studio_test::ScriptedWebClient::Ok(
                            nlohmann::json{{"skyrun", {{"title", "Sky Run"}, {"videos", videos}}}}.dump()));
    Manager();
    Run(60);
    // Eight at once, then one every three seconds.
    EXPECT_LE(static_cast<int>(web->requests.size()) - 1, 8 + 60 / 3 + 1);
    // The lower bound guards the other side: the budget must slow the tries down, not stop them.
    EXPECT_GE(static_cast<int>(web->requests.size()) - 1, 20);
}

// One wrongly typed field costs that field, not the table: the title 5 reads as "5", a video
// address that is an object is left out and named, and the other games are promoted.
TEST_F(CrossPromotionTest, AWronglyTypedFieldCostsOnlyThatField) {
    web->Always(kTable, studio_test::ScriptedWebClient::Ok(R"({
      "skyrun": {"title": 5, "identifierAndroid": "com.brackenlowgames.skyrun",
                 "videos": [{"uniqueKey": "a1", "url": "http://files.test/a1.mp4"},
                            {"uniqueKey": "a2", "url": {"href": "http://files.test/a2.mp4"}}]},
      "tidepool": {"title": "Tide Pool Panic", "videos": "t1"}})"));
    ServeAllVideos();
    Manager();
    Run(3);
    EXPECT_EQ(web->Count(kTable), 1) << "read at the first trial";
    EXPECT_TRUE(log.Contains("CrossPromotionManager -> Table field skyrun.videos[1].url has no sensible reading and is left out"));
    EXPECT_TRUE(log.Contains("CrossPromotionManager -> Table field tidepool.videos has no sensible reading and is left out"));
    // The converted title is used for the file name too, so the number 5 becomes the first part of
    // it.
    EXPECT_TRUE(std::filesystem::exists(DataFile("5_skyrun_a1.mp4")));
    std::optional<std::string> promo;
    std::string title;
    // skyrun is the one candidate: its first clip is on disk, while tidepool lost its whole list
    // of videos. The clip without an address does not hold the game back.
    EXPECT_EQ(Manager()->GetGame(promo, title), "skyrun");
    EXPECT_EQ(title, "5");
    EXPECT_EQ(promo, DataFile("5_skyrun_a1.mp4"));
}

TEST_F(CrossPromotionTest, AVideoCachedInAnEarlierRunIsNotFetchedAgain) {
    // Placed before the manager exists, as if left by a previous run. The content differs from
    // what the web would deliver, so an overwrite would be noticed.
    WriteFile(DataFile("Sky Run_skyrun_a1.mp4"), WholeClip("from last week"));
    DownloadEverything();
    EXPECT_EQ(web->Count("http://files.test/a1.mp4"), 0);
    EXPECT_EQ(ReadFile(DataFile("Sky Run_skyrun_a1.mp4")), WholeClip("from last week"));
    EXPECT_TRUE(log.Contains("VideoDownloadHandler -> Video @http://files.test/a1.mp4 Is Already Cached @" +
                             DataFile("Sky Run_skyrun_a1.mp4")));
}

// A cached file cut under its name, or a download cut short with a length that looked right,
// is no cached video: the one is fetched again, the other retried until it comes whole.
TEST_F(CrossPromotionTest, OnlyAWholeClipCountsAsACachedVideo) {
    const std::string whole = WholeClip("bytes of a1");
    // Half a clip under the final name. If the name alone counted here, this broken file would
    // stay in the cache for good.
    WriteFile(DataFile("Sky Run_skyrun_a1.mp4"), whole.substr(0, whole.size() / 2));
    const std::string t1 = WholeClip("bytes of t1");
    // The short answer is used once. The retry then gets the complete clip from the standing
    // answer, which makes two requests.
    web->Queue("http://files.test/t1.mp4", studio_test::ScriptedWebClient::Ok(t1.substr(0, t1.size() - 3)));
    DownloadEverything();
    EXPECT_EQ(web->Count("http://files.test/a1.mp4"), 1);
    EXPECT_EQ(ReadFile(DataFile("Sky Run_skyrun_a1.mp4")), whole);
    EXPECT_TRUE(log.Contains("VideoDownloadHandler -> Cached video @" + DataFile("Sky Run_skyrun_a1.mp4") +
                             " is not a whole clip"));
    EXPECT_EQ(web->Count("http://files.test/t1.mp4"), 2);
    EXPECT_TRUE(log.Contains("VideoDownloadHandler -> Error Downloading Video @http://files.test/t1.mp4 -> not a whole MP4 file"));
    EXPECT_EQ(ReadFile(DataFile("Tide Pool Panic_tidepool_t1.mp4")), t1);
}

TEST_F(CrossPromotionTest, AVideoThatCannotBeWrittenIsAFailureNotASuccess) {
    web->Always(kTable, studio_test::ScriptedWebClient::Ok(R"({"skyrun": {"title": "Sky Run",
        "videos": [{"uniqueKey": "a1", "url": "http://files.test/a1.mp4"}]}})"));
    ServeAllVideos();
    // A folder where the file should go: the write fails every time.
    WriteFile(DataFile("Sky Run_skyrun_a1.mp4.part/keep"), "");
    // The download is first written under the final name plus .part. A file inside a folder of
    // that name keeps the folder from being empty, so it cannot simply be replaced by a file.
    Manager();
    Run(2);
    EXPECT_TRUE(log.Contains("VideoDownloadHandler -> Error Downloading Video @http://files.test/a1.mp4 -> cannot write"));
    EXPECT_FALSE(log.Contains("Download Succeeded"));
    EXPECT_GT(web->Count("http://files.test/a1.mp4"), 1) << "retried";
    // A game whose clip never reached the disk is not offered, so the fallback is what remains.
    EXPECT_EQ(GetGame(), "tarn");
}

TEST_F(CrossPromotionTest, TwoPromotableGamesAlternateStrictly) {
    DownloadEverything();
    // A fixed seed makes the first pick repeatable. From then on chance plays no part: the game
    // picked last is excluded, which leaves one of the two.
    Random::InitState(7);
    std::string previous = GetGame();
    EXPECT_TRUE(previous == "skyrun" || previous == "tidepool");
    for (int i = 0; i < 20; ++i) {
        std::string next = GetGame();
        EXPECT_TRUE(next == "skyrun" || next == "tidepool") << next;
        EXPECT_NE(next, previous);
        previous = next;
    }
}

TEST_F(CrossPromotionTest, OnePromotableGameAlternatesWithTheFallback) {
    // skyrun gets no file, so tidepool is the sole candidate. These two bytes are no whole clip,
    // yet the pick below accepts them: wholeness is checked when caching, and no time passes here
    // for that to run.
    WriteFile(DataFile("Tide Pool Panic_tidepool_t1.mp4"), "t1");
    Manager()->promos = Table();
    Manager()->currentGameKey = "snortlock";
    // The running game has a clip on disk as well, to show that it is left out because of its key
    // and not for lack of a file.
    WriteFile(DataFile("Snortlock_snortlock_s1.mp4"), "own");
    for (int i = 0; i < 3; ++i) {
        std::optional<std::string> promo;
        std::string title;
        EXPECT_EQ(Manager()->GetGame(promo, title), "tidepool");
        EXPECT_EQ(promo, DataFile("Tide Pool Panic_tidepool_t1.mp4"));
        EXPECT_EQ(title, "Tide Pool Panic");
        // Right after tidepool no other game is left, so the fallback takes the turn. Having been
        // picked last, it then makes way for tidepool again.
        EXPECT_EQ(Manager()->GetGame(promo, title), "tarn");
        EXPECT_FALSE(promo.has_value());
    }
}

TEST_F(CrossPromotionTest, GetGamePicksAmongTheCachedVideosOfTheChosenGame) {
    DownloadEverything();
    std::set<std::string> seen;
    // Two games take strict turns, so 30 of the 60 calls give skyrun. With even odds between its
    // two clips, missing one of them that often is practically impossible.
    for (int i = 0; i < 60; ++i) {
        std::optional<std::string> promo;
        std::string title;
        if (Manager()->GetGame(promo, title) != "skyrun") continue;
        EXPECT_EQ(title, "Sky Run");
        seen.insert(*promo);
    }
    EXPECT_EQ(seen, (std::set<std::string>{DataFile("Sky Run_skyrun_a1.mp4"), DataFile("Sky Run_skyrun_a2.mp4")}));
}

TEST_F(CrossPromotionTest, NetworkTextNeverSteersTheCacheFileOutOfTheDataFolder) {
    // Title, game key and uniqueKey all become parts of the file name, so each of them carries
    // path separators here.
    web->Always(kTable, studio_test::ScriptedWebClient::Ok(R"({"../../up": {"title": "../../../tmp/evil",
        "videos": [{"uniqueKey": "/etc/passwd", "url": "http://files.test/a1.mp4"}]}})"));
    ServeAllVideos();
    Manager();
    Run(2);
    std::vector<std::filesystem::path> files;
    // Searches the whole test folder and not just data, so a file that landed one level up is
    // found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parent_path(), root / "data");
    // Each slash becomes %2F while the dots stay. Without separators they are ordinary characters
    // in one long name.
    EXPECT_EQ(files[0].filename(), "..%2F..%2F..%2Ftmp%2Fevil_..%2F..%2Fup_%2Fetc%2Fpasswd.mp4");
    std::optional<std::string> promo;
    std::string title;
    // The mapping applies to the file name alone; the game key is handed back exactly as the table
    // has it.
    EXPECT_EQ(Manager()->GetGame(promo, title), "../../up") << "the mapped file still counts as its cached video";
    EXPECT_EQ(promo, files[0].string());
}

TEST(PromoFileName, KeepsSafeNamesAndMapsTheRestOneToOne) {
    // The percent sign is escaped as well, which keeps the mapping one to one: a/b gives a%2Fb,
    // and a name already containing a%2Fb gives a%252Fb. Dots are escaped when they make up the
    // entire name, since . and .. are folders. Accented letters pass unchanged.
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"Sky Run_skyrun_a1", "Sky Run_skyrun_a1"},
        {"Café Été_x_1", "Café Été_x_1"},
        {"a/b_k_v", "a%2Fb_k_v"},
        {"a%2Fb_k_v", "a%252Fb_k_v"},
        {"back\\slash", "back%5Cslash"},
        {"line\nbreak\x7F", "line%0Abreak%7F"},
        {"..", "%2E%2E"},
        {".", "%2E"},
    };
    for (const auto& c : cases) EXPECT_EQ(PromoFileName(c.name), c.expected) << c.name;

    std::string longName(300, 'x');
    std::string mapped = PromoFileName(longName);
    // The 9 is 4 bytes for .mp4 plus 5 for .part; 255 bytes is the usual limit for a single file
    // name on Linux.
    EXPECT_LE(mapped.size() + 9, 255u) << "room for .mp4 and .part";
    // Both names begin with the same 300 letters, so the shortened form must depend on the part
    // that was cut off.
    EXPECT_NE(mapped, PromoFileName(longName + "y")) << "cut names stay apart";
    std::string accents;
    // Each é takes two bytes in UTF-8, giving 300 in all. The part before the ~ must therefore
    // have an even length, or the last letter was cut in half.
    for (int i = 0; i < 150; ++i) accents += "é";
    std::string cut = PromoFileName(accents);
    EXPECT_EQ(cut.substr(0, cut.find('~')).size() % 2, 0u) << "no UTF-8 sequence split";
}


TEST_F(CrossPromotionTest, PromoteOpensTheGamePageOrTheStudioPage) {
    Manager()->promos = Table();
    // An address starting with dashes would be read as an option by the program that opens pages,
    // so it has to be refused before that program starts.
    Manager()->promos["sneaky"] = {"Sneaky", "", "--help", "", "", {}};
    // Must exist before the first Promote, so that the openings are recorded instead of reaching a
    // real browser.
    studio_test::RecordedOpener opener(root / "opened.txt");
    Manager()->Promote("skyrun");
    Manager()->Promote("tarn");
    Manager()->Promote("missing");
    Manager()->Promote("sneaky");
    // Each opener is a process of its own, so the lines may arrive in any order.
    std::string opened = opener.Wait(3);
    std::vector<std::string> lines;
    // Takes the text up to each newline; anything after the last newline would be ignored.
    for (std::size_t start = 0, end; (end = opened.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(opened.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"https://play.google.com/store/apps/developer?id=Brackenlow+Games",
                                               "https://play.google.com/store/apps/developer?id=Brackenlow+Games",
                                               "https://play.test/skyrun"}));
    EXPECT_TRUE(log.Contains("WebPage -> Not opening '--help': not a web address"));
}

TEST_F(CrossPromotionTest, ASecondManagerDestroysItselfAndTheFirstSurvivesSceneLoads) {
    auto* first = Manager();
    auto* secondObject = GameObject::Create("CrossPromotion 2");
    secondObject->AddComponent<CrossPromotionManager>();
    // The reference turns false once its object is destroyed, whereas the plain pointer would be
    // left dangling and could not be checked.
    Ref<GameObject> second(secondObject);
    Run(0.1);
    EXPECT_EQ(CrossPromotionManager::Instance(), first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(first->gameObject().dontDestroyOnLoad());
}

}  // namespace
