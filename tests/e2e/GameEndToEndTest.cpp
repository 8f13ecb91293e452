// The game, headless against the real local backend, played by its autoplay.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/prefs/PlayerPrefs.h"
#include "tests/e2e/GameProcess.h"
#include "tests/net/BackendServer.h"
#include "tests/support/FaultProxy.h"

namespace fs = std::filesystem;

namespace {

class GameEndToEnd : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() /
                    ("snortlock-e2e-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path backendData = root / "backend";
    fs::path data = root / "player";
    fs::path cache = root / "cache";
    fs::path shots = root / "shots";
    std::unique_ptr<nettest::BackendServer> server;

    void SetUp() override {
        fs::create_directories(root);
        ASSERT_EQ(e2e::Run({nettest::BackendServer::Binary(), "seed", "--data", backendData.string(), "--media",
                            e2e::SourceDir() + "/assets/generated/backend"},
                           root / "seed.log"),
                  0)
            << e2e::ReadFile(root / "seed.log");
        server = std::make_unique<nettest::BackendServer>(backendData.string());
    }
    void TearDown() override {
        server.reset();
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(root, ec);
    }

    std::vector<std::string> Game(int rounds, const std::string& verdicts, const std::string& backend = {}) const {
        return {e2e::BuildDir() + "/apps/snortlock/snortlock", "--headless", "--scene", "Main", "--backend",
                backend.empty() ? server->Url() : backend, "--data-dir", data.string(), "--cache-dir", cache.string(), "--autoplay",
                std::to_string(rounds), "--verdicts", verdicts, "--screenshots", shots.string()};
    }
    std::string Log() const { return e2e::ReadFile(root / "game.log"); }

    // laughers and notLaughers summed over every clip of every category.
    std::pair<int, int> Tallies() {
        int laughers = 0, notLaughers = 0;
        const nlohmann::json votes = server->Get("votes");
        for (auto& [category, clips] : votes.items())
            for (auto& [key, vote] : clips.items()) {
                laughers += vote.value("laughers", 0);
                notLaughers += vote.value("notLaughers", 0);
            }
        return {laughers, notLaughers};
    }
};

TEST_F(GameEndToEnd, AutoplayedRoundsReachTheTalliesTheAnalyticsAndThePlayersStore) {
    ASSERT_EQ(e2e::Run(Game(3, "LNL"), root / "game.log", 240), 0) << Log();
    std::string log = Log();
    EXPECT_NE(log.find("Firebase is Ready!"), std::string::npos);
    EXPECT_NE(log.find("Autoplay -> 3 rounds played"), std::string::npos) << log;
    // Against a healthy server nothing is worth an error line (a missing sprite would be one),
    // but for the localized texts of a first run: before a language is chosen each reports
    // that the empty locale has no entry, then shows the default language.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        bool firstRunLocale = line.starts_with("[error] Localized ") && line.ends_with(" for local: ");
        EXPECT_FALSE(line.starts_with("[error]") && !firstRunLocale) << line;
    }

    // Specials come first, in catalogue order of readiness, then regular clips.
    std::regex played("Playing Video: .*/([A-Za-z0-9_]+)\\.mp4");
    std::vector<std::string> clips;
    for (std::sregex_iterator it(log.begin(), log.end(), played), end; it != end; ++it) clips.push_back((*it)[1]);
    ASSERT_GE(clips.size(), 3u);
    EXPECT_EQ(clips[0].rfind("special", 0), 0u) << clips[0];
    EXPECT_EQ(clips[1].rfind("special", 0), 0u) << clips[1];
    EXPECT_EQ(clips[2].rfind("clip", 0), 0u) << clips[2];

    // Each verdict landed once on the server.
    EXPECT_EQ(Tallies(), std::make_pair(2, 1));

    // The verdict events, in the order played.
    std::vector<std::string> reactions;
    const auto events = nlohmann::json::parse(server->Send("GET", "/admin/events", ""));
    for (const auto& event : events)
        if (event["name"] == "custom_prank") reactions.push_back(event["params"]["reaction"]);
    EXPECT_EQ(reactions, (std::vector<std::string>{"laughed", "didn't_laugh", "laughed"}));

    // The player's counters and watched clips are in the store.
    ASSERT_TRUE(engine::PlayerPrefs::Open((data / "prefs.db").string()));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_LOSES"), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_WINS"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_ADWATCHER"), 3);
    auto stats = nlohmann::json::parse(engine::PlayerPrefs::GetString("PLAYERPREFS_VIDEOSTATS"));
    int watched = 0;
    for (auto& [category, entry] : stats.items())
        for (auto& [key, video] : entry["videoStats"].items()) watched += video["watched"].get<bool>();
    EXPECT_EQ(watched, 3);
    engine::PlayerPrefs::Close();

    // Only complete clip files in the cache, each the size the server serves.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(cache)) {
        EXPECT_EQ(entry.path().extension(), ".mp4") << entry.path();
        EXPECT_GT(entry.file_size(), 1000u);
        ++files;
    }
    EXPECT_GE(files, 3);
    EXPECT_TRUE(fs::exists(shots / "round01_1_clip.png"));
    EXPECT_TRUE(fs::exists(shots / "round03_2_stats.png"));
}

TEST_F(GameEndToEnd, AStoppedServerShowsTheConnectionErrorAndPlayResumesThroughRetry) {
    e2e::Process game(Game(2, "NN"), root / "game.log");
    // Take the server away once the first verdict is given.
    for (int i = 0; i < 1200 && Log().find("Autoplay -> Round 1") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(Log().find("Autoplay -> Round 1"), std::string::npos) << Log();
    server->Stop(SIGKILL);
    for (int i = 0; i < 600 && !fs::exists(shots / "round02_error01.png"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(shots / "round02_error01.png")) << Log();
    server->Start(server->Port());
    ASSERT_EQ(game.Wait(180), 0) << Log();
    std::string log = Log();
    EXPECT_NE(log.find("Reachability probe failed"), std::string::npos);
    EXPECT_NE(log.find("Autoplay -> 2 rounds played"), std::string::npos);
    EXPECT_EQ(Tallies(), std::make_pair(0, 2));
    int connectionFailures = 0;
    const auto events = nlohmann::json::parse(server->Send("GET", "/admin/events", ""));
    for (const auto& event : events)
        if (event["name"] == "custom_connection" && event["params"]["state"] == "failure") ++connectionFailures;
    EXPECT_GE(connectionFailures, 1);
}

// Through a proxy that fails the network on purpose, over three runs of the game: the answer to
// a tally write is cut mid-body while another player's verdict lands on the same tally; every
// tally write is answered 500 and the game is killed after its verdict; the catalogues are closed
// at the next start and opened while the game shows the loading error. The shared tallies end
// exactly equal to the verdicts given, and play resumes.
TEST_F(GameEndToEnd, ThroughLostAnswersAKillAndAClosedCatalogueEveryVerdictLandsOnce) {
    using Proxy = snortlock::testsupport::FaultProxy;
    server->Send("PUT", "/admin/config", R"({"entries":{"loading_period":"3"}})");
    auto tallyWrite = [](const Proxy::Request& request) {
        return request.method == "PUT" && request.target.starts_with("/votes/") &&
               request.head.find("if-match") != std::string::npos;
    };

    // Run 1: the first tally write lands, its answer is lost, a rival verdict lands meanwhile.
    std::atomic<bool> cut{false};
    std::string cutTally;  // written before the rival runs, on the proxy's thread
    {
        Proxy proxy(
            server->Port(),
            [&](const Proxy::Request& request) {
                if (!tallyWrite(request) || cut.exchange(true)) return Proxy::Fault::None;
                cutTally = request.target.substr(1, request.target.find(".json") - 1);
                return Proxy::Fault::CutAnswer;
            },
            [&] { server->Put(cutTally + "/notLaughers", server->Get(cutTally)["notLaughers"].get<int>() + 1); });
        ASSERT_EQ(e2e::Run(Game(2, "LN", proxy.Url()), root / "game.log", 240), 0) << Log();
        EXPECT_EQ(proxy.Faults(), 1);
    }

    // Run 2: the server's answers to tally writes are errors; the game dies with its verdict queued.
    {
        Proxy proxy(server->Port(), [&](const Proxy::Request& request) {
            return tallyWrite(request) ? Proxy::Fault::Answer500 : Proxy::Fault::None;
        });
        e2e::Process game(Game(1, "N", proxy.Url()), root / "game2.log");
        for (int i = 0; i < 1800 && proxy.Faults() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GE(proxy.Faults(), 1) << e2e::ReadFile(root / "game2.log");
        game.Stop(SIGKILL);
    }

    // Run 3: the catalogues are closed at the start and opened once the loading error is up.
    const std::string catalogues = "/flamelink/environments/production/content/database";
    server->Send("PUT", "/.settings/closed.json", nlohmann::json::array({catalogues}).dump());
    {
        Proxy proxy(server->Port(), nullptr);
        e2e::Process game(Game(1, "L", proxy.Url()), root / "game3.log");
        for (int i = 0; i < 1200 && !fs::exists(shots / "round01_error01.png"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(fs::exists(shots / "round01_error01.png")) << e2e::ReadFile(root / "game3.log");
        server->Send("PUT", "/.settings/closed.json", "[]");
        ASSERT_EQ(game.Wait(240), 0) << e2e::ReadFile(root / "game3.log");
        const std::string log = e2e::ReadFile(root / "game3.log");
        EXPECT_NE(log.find("Not Ready!"), std::string::npos);
        EXPECT_NE(log.find("Autoplay -> 1 rounds played"), std::string::npos) << log;
        EXPECT_EQ(log.find("refused for good"), std::string::npos) << log;
    }

    int laughed = 0, straight = 0;
    for (const auto& event : nlohmann::json::parse(server->Send("GET", "/admin/events", "")))
        if (event["name"] == "custom_prank") (event["params"]["reaction"] == "laughed" ? laughed : straight) += 1;
    EXPECT_EQ(laughed + straight, 4) << "two verdicts, then one, then one";
    EXPECT_EQ(Tallies(), std::make_pair(laughed, straight + 1)) << "the rival's verdict is the one more";
}

}  // namespace
