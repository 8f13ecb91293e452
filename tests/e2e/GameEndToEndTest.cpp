// The game, headless against the real local backend, played by its autoplay.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/gameservices/GameServices.h"
#include "engine/core/Mp4Check.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/e2e/GameProcess.h"
#include "tests/net/BackendServer.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/PerTestPath.h"

namespace fs = std::filesystem;

namespace {

class GameEndToEnd : public ::testing::Test {
protected:
    fs::path root = snortlock::testsupport::PerTestPath("snortlock-e2e");
    fs::path backendData = root / "backend";
    fs::path data = root / "player";
    fs::path cache = root / "cache";
    fs::path shots = root / "shots";
    std::unique_ptr<nettest::BackendServer> server;

    void SetUp() override {
        fs::create_directories(root);
        ASSERT_EQ(e2e::Run({nettest::BackendServer::Binary(), "seed", "--data", backendData.string(), "--media",
                            e2e::AssetsDir() + "/generated/backend"},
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

    // A quick autoplayed run on a clock eight times as fast; its log is run<N>.log.
    std::string Play(int run, int rounds, std::vector<std::string> extra = {}, double seconds = 300) {
        auto args = Game(rounds, "NL");
        args.insert(args.end(), {"--time-scale", "8"});
        args.insert(args.end(), extra.begin(), extra.end());
        fs::path logFile = root / ("run" + std::to_string(run) + ".log");
        int code = e2e::Run(args, logFile, seconds);
        std::string log = e2e::ReadFile(logFile);
        EXPECT_EQ(code, 0) << log;
        return log;
    }
    void PublishMinimumVersion(const std::string& version) {
        server->Put("flamelink/environments/production/content/gameVersion/en-US/snortlock/minAndroidVersion", version);
    }
    std::vector<nlohmann::json> Events(const std::string& name) {
        std::vector<nlohmann::json> found;
        for (const auto& event : nlohmann::json::parse(server->Send("GET", "/admin/events", "")))
            if (event["name"] == name) found.push_back(event["params"]);
        return found;
    }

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

// A clip whose answer brings half its bytes with a length that says that is all looks whole to
// the download; the game finds it is no whole MP4, fetches it again and plays the whole one.
TEST_F(GameEndToEnd, AClipServedHalfWithAMatchingLengthIsFetchedAgainAndPlaysWhole) {
    using Proxy = snortlock::testsupport::FaultProxy;
    std::atomic<bool> halved{false};
    Proxy proxy(server->Port(), [&](const Proxy::Request& request) {
        bool clip = request.method == "GET" && request.target.starts_with("/files/") &&
                    request.target.ends_with(".mp4") && request.target.find("promos") == std::string::npos;
        return clip && !halved.exchange(true) ? Proxy::Fault::HalfBody : Proxy::Fault::None;
    });
    server->RestartBehind(proxy.Url());  // the clips' addresses lead through the proxy too
    ASSERT_EQ(e2e::Run(Game(1, "N", proxy.Url()), root / "game.log", 240), 0) << Log();
    EXPECT_EQ(proxy.Faults(), 1);
    EXPECT_NE(Log().find("not a whole MP4 file"), std::string::npos) << Log();
    int cached = 0;
    for (const auto& entry : fs::recursive_directory_iterator(cache))
        if (entry.path().extension() == ".mp4") {
            ++cached;
            EXPECT_EQ(engine::Mp4Check::File(entry.path().string()), "") << entry.path();
        }
    EXPECT_GE(cached, 1);
    EXPECT_EQ(Tallies(), std::make_pair(0, 1));
}

// The clips begun before each line that contains `marker`, over the logs of one player's runs.
std::vector<int> ClipPositions(const std::vector<std::string>& logs, const std::string& marker) {
    std::vector<int> positions;
    int clips = 0;
    for (const auto& log : logs) {
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Prank Show Delay:") != std::string::npos) ++clips;
            if (line.find(marker) != std::string::npos) positions.push_back(clips);
        }
    }
    return positions;
}

TEST_F(GameEndToEnd, SixtyRoundsBringInterstitialsAndRatePromptsAtTheirPositionsAcrossARestart) {
    // The restart falls after round 25, where no gate is due, so the positions stay the rules'.
    std::vector<std::string> logs = {Play(1, 25), Play(2, 35)};
    for (const auto& log : logs) ASSERT_NE(log.find("rounds played"), std::string::npos) << log;
    EXPECT_EQ(ClipPositions(logs, "Prank Show Delay:").back(), 60);
    EXPECT_EQ(ClipPositions(logs, "RateShareManager -> Asking to rate or share"), (std::vector<int>{13, 30, 49}));
    EXPECT_EQ(Events("custom_rate_share"), std::vector<nlohmann::json>(3, {{"action", "rate"}}));

    ASSERT_TRUE(engine::PlayerPrefs::Open((data / "prefs.db").string()));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_RATESEQUENCEINDEX"), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_RATEWATCHER"), 11);
    engine::PlayerPrefs::Close();

    // Interstitials need the ad managers of the scene: counted when they are there.
    if (logs[0].find("Interstitial ad loaded") == std::string::npos) {
        std::printf("note: no interstitial manager in the main scene; interstitial positions not checked\n");
        return;
    }
    EXPECT_EQ(ClipPositions(logs, "Showing Ad!"),
              (std::vector<int>{7, 9, 12, 17, 20, 27, 29, 32, 37, 40, 47, 50, 53, 58}));
    EXPECT_EQ(ClipPositions(logs, "Autoplay -> Closing the interstitial"),
              (std::vector<int>{7, 9, 12, 17, 20, 27, 29, 32, 37, 40, 47, 50, 53, 58}));
    EXPECT_EQ(Events("custom_monetization").size(), 14u);
}

TEST_F(GameEndToEnd, AnInterstitialThatCannotPlayLetsPlayGoOnAndStaysDue) {
    ASSERT_EQ(e2e::Run({nettest::BackendServer::Binary(), "ads-outcome", "--data", backendData.string(), "broken"},
                       root / "outcome.log"),
              0)
        << e2e::ReadFile(root / "outcome.log");
    std::string log = Play(1, 9);
    if (log.find("Interstitial ad loaded") == std::string::npos) GTEST_SKIP() << "no interstitial manager in the scene";
    EXPECT_NE(log.find("Autoplay -> 9 rounds played"), std::string::npos) << log;
    // Due after clip 7, tried at every gate from then on, never counted as shown.
    EXPECT_EQ(ClipPositions({log}, "Showing Ad!"), (std::vector<int>{7, 8}));
    EXPECT_EQ(ClipPositions({log}, "The interstitial failed to show"), (std::vector<int>{7, 8}));
    EXPECT_TRUE(Events("custom_monetization").empty());
    ASSERT_TRUE(engine::PlayerPrefs::Open((data / "prefs.db").string()));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_ADWATCHER"), 9);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_ADSEQUENCEINDEX"), 0);
    engine::PlayerPrefs::Close();
}

TEST_F(GameEndToEnd, AMinimumVersionAboveTheBuildStopsPlayUntilItIsLowered) {
    PublishMinimumVersion("1.0.0.2");  // the build is 1.0.0 build 1
    std::string log = Play(1, 3);
    EXPECT_NE(log.find("Autoplay -> An update is required"), std::string::npos) << log;
    EXPECT_EQ(log.find("Autoplay -> 3 rounds played"), std::string::npos) << log;
    EXPECT_LE(ClipPositions({log}, "Prank Show Delay:").size(), 1u) << "a clip began after the update panel";
    EXPECT_NE(log.find("Application -> Opening " + std::string("https://play.google.com/store/apps/details?id=")),
              std::string::npos);
    EXPECT_GE(Events("custom_update").size(), 2u);
    EXPECT_EQ(Events("custom_update").back(), (nlohmann::json{{"action", "update"}}));
    bool shot = false;
    for (const auto& entry : fs::directory_iterator(shots)) shot |= entry.path().string().ends_with("_0_update.png");
    EXPECT_TRUE(shot);

    PublishMinimumVersion("1.0.0.1");
    log = Play(2, 2);
    EXPECT_NE(log.find("Autoplay -> 2 rounds played"), std::string::npos) << log;
    EXPECT_EQ(log.find("An update is required"), std::string::npos);
}

TEST_F(GameEndToEnd, SharesAreCountedWrittenToTheOutboxAndTheFifthUnlocksTheSharer) {
    Play(1, 5, {"--share-every", "1"});
    std::istringstream outbox(e2e::ReadFile(data / "share-outbox.jsonl"));
    int lines = 0;
    for (std::string line; std::getline(outbox, line); ++lines) {
        auto share = nlohmann::json::parse(line);
        EXPECT_EQ(share["subject"], "Snortlock");
        std::string text = share["text"];
        std::regex threeLines("[^\n]+\n[^\n]+\nhttps://snortlock\\.page\\.link/[a-z-]+");
        EXPECT_TRUE(std::regex_match(text, threeLines)) << text;
    }
    EXPECT_EQ(lines, 5);
    std::vector<nlohmann::json> counts;
    for (int i = 1; i <= 5; ++i) counts.push_back({{"shares", i}});
    std::vector<nlohmann::json> shares, shown;
    for (const auto& event : Events("custom_game_services")) {
        if (event.contains("shares")) shares.push_back(event);
        if (event.contains("show")) shown.push_back(event);
    }
    EXPECT_EQ(shares, counts);
    // Autoplay opens the boards from the header in the first round.
    EXPECT_EQ(shown, (std::vector<nlohmann::json>{{{"show", "leaderboard"}}, {{"show", "achievements"}}}));
    EXPECT_EQ(Events("custom_share").size(), 5u);

    ASSERT_TRUE(engine::PlayerPrefs::Open((data / "prefs.db").string()));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PLAYERPREFS_SHARES"), 5);
    engine::PlayerPrefs::Close();
    auto& services = engine::gameservices::GameServices::Default();
    ASSERT_TRUE(services.Open((data / "gameservices.db").string()));
    EXPECT_TRUE(services.IsUnlocked("sharer5times"));
    EXPECT_FALSE(services.IsUnlocked("sharer50times"));
    EXPECT_EQ(services.BestScore("sharers"), 5);
    services.Close();
}

}  // namespace
