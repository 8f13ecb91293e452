/*
 * Runs the promotion manager against a server process, with no scripted answers in between. The
 * fixture points the database address at that server, puts the table there with an admin request
 * and serves clips by writing files into the server's data folder. The one test then moves through
 * three states in order: no table yet, a table naming a video the server lacks, and a complete
 * cache from which a game can be picked. Progress is read from log lines, so each step waits for
 * its line before the next one changes the server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "BackendProcess.h"
#include "engine/scene/GameObject.h"
#include "studio/CrossPromotion/Scripts/CrossPromotionManager.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "tests/studio/StudioFixture.h"
#include "tests/support/WholeClip.h"

using snortlock::testsupport::WholeClip;

using namespace engine;
using Tarn::CrossPromotion::CrossPromotionManager;
using snortlock::backend::testing::BackendProcess;
using snortlock::backend::testing::TempDir;

namespace {

const std::string kTablePath = "/flamelink/environments/production/content/crossPromotion/en-US.json";

// The manager against the real server: the table and the videos over real HTTP on loopback.
class CrossPromotionServerTest : public studio_test::StudioFixture {
protected:
    CrossPromotionServerTest() {
        Tarn::Shared::WebClient::SetCurrent(nullptr);
        // The address has to be in place before a test creates the manager, because the manager
        // starts asking for its table by itself.
        Tarn::Shared::DatabaseHost::SetAddress(server.Url());
        auto* config = GameObject::Create("GameConfig")->AddComponent<Tarn::Shared::GameConfigManager>();
        config->android = std::make_shared<Tarn::Shared::Config>("com.brackenlowgames.snortlock", "1.0.0", 1, "", "");
    }
    // A destructor body runs before the members are destroyed, so the process is stopped while its
    // data folder still exists.
    ~CrossPromotionServerTest() override { server.Stop(SIGKILL); }

    // A file written as promos/x.mp4 is reachable at /files/promos/x.mp4 under the server's
    // address.
    void Serve(const std::string& relative, const std::string& bytes) {
        studio_test::WriteFile(serverData.Path() / "files" / relative, bytes);
    }
    // ASSERT_TRUE returns from this helper alone. After a failed PUT the test body carries on,
    // with the failure already recorded.
    void Publish(const std::string& table) {
        auto put = server.Client()->Put(kTablePath, server.AdminHeaders(), table, "application/json");
        ASSERT_TRUE(put && put->status == 200);
    }

    // Declared before the server because members are built in this order and the server takes its
    // path.
    TempDir serverData;
    BackendProcess server{serverData.Path()};
};

TEST_F(CrossPromotionServerTest, DownloadsTheTableAndCachesTheOtherGamesVideos) {
    Serve("promos/skyrun/v1.mp4", WholeClip("sky run one"));
    Serve("promos/skyrun/v2.mp4", WholeClip("sky run two"));
    // This game's clip is served too, so its absence from the cache at the end means it was
    // skipped and not that it could not be fetched.
    Serve("promos/snortlock/v1.mp4", WholeClip("this game"));
    // Not published yet: the server answers null, a failed trial.
    auto* manager = GameObject::Create("CrossPromotion")->AddComponent<CrossPromotionManager>();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CrossPromotionManager ->  Downloading Promos Error: "); }));

    const std::string files = server.Url() + "/files/promos/";
    // The table is spliced together because the server's address is known only at run time. Key v2
    // points at missing.mp4, not at the v2.mp4 served above, so its first tries must fail.
    Publish(R"({"snortlock": {"title": "Snortlock", "identifierAndroid": "com.brackenlowgames.snortlock",
                 "videos": [{"uniqueKey": "v1", "url": ")" + files + R"(snortlock/v1.mp4"}]},
               "skyrun": {"title": "Sky Run", "identifierAndroid": "com.brackenlowgames.skyrun",
                 "urlAndroid": "https://play.test/skyrun",
                 "videos": [{"uniqueKey": "v1", "url": ")" + files + R"(skyrun/v1.mp4"},
                            {"uniqueKey": "v2", "url": ")" + files + R"(skyrun/missing.mp4"}]}})");
    ASSERT_TRUE(RunUntil([&] { return log.Contains("VideoDownloadHandler -> Error Downloading Video @" + files + "skyrun/missing.mp4 -> HTTP 404"); }));
    EXPECT_EQ(manager->currentGameKey, "snortlock");
    EXPECT_FALSE(log.Contains("Caching Videos Done!")) << "one video is still missing on the server";

    Serve("promos/skyrun/missing.mp4", WholeClip("late but here"));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CrossPromotionManager -> Caching Videos Done!"); }));
    EXPECT_EQ(studio_test::ReadFile(DataFile("Sky Run_skyrun_v1.mp4")), WholeClip("sky run one"));
    // The cache name comes from title, game key and uniqueKey, not from the address: missing.mp4
    // is stored under v2.
    EXPECT_EQ(studio_test::ReadFile(DataFile("Sky Run_skyrun_v2.mp4")), WholeClip("late but here"));
    EXPECT_FALSE(std::filesystem::exists(DataFile("Snortlock_snortlock_v1.mp4")));

    std::optional<std::string> promo;
    std::string title;
    EXPECT_EQ(manager->GetGame(promo, title), "skyrun");
    EXPECT_EQ(title, "Sky Run");
}

}  // namespace
