// How the game binary ends: usage errors, autoplay that cannot make progress, stop signals.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/prefs/PlayerPrefs.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "tests/e2e/GameProcess.h"
#include "tests/support/PerTestPath.h"

namespace fs = std::filesystem;

namespace {

// Starts the real game binary in a folder of its own and judges how it ends by exit code and
// output: 2 for a usage error, 1 for an unusable data folder, 3 when autoplay gives up, 128 plus
// the signal number after a stop signal.
class GameExit : public ::testing::Test {
protected:
    fs::path root = snortlock::testsupport::PerTestPath("snortlock-exit");
    fs::path data = root / "player";

    void SetUp() override { fs::create_directories(root); }
    void TearDown() override {
        std::error_code ec;
        // A failed test keeps its folder, so the logs can be read; the error code keeps a failed
        // removal from throwing.
        if (!HasFailure()) fs::remove_all(root, ec);
    }

    // Nothing listens on the discard port of loopback.
    std::vector<std::string> Game(std::vector<std::string> extra) const {
        std::vector<std::string> args = {e2e::BuildDir() + "/apps/snortlock/snortlock", "--headless", "--data-dir",
                                         data.string(), "--cache-dir", (root / "cache").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::string Errors() const { return e2e::ReadFile(root / "game.log"); }
    static std::string LastLine(const std::string& text) {
        // Cuts the trailing newlines first, so "a\nb\n" gives "b". Without a newline the search
        // returns npos, and npos + 1 wraps to 0, which keeps the whole text.
        std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
        return trimmed.substr(trimmed.find_last_of('\n') + 1);
    }
};

TEST_F(GameExit, AnAddressOrSettingsFileThatCannotServeIsAUsageError) {
    // The last case passes the path of a settings file that was never created.
    for (std::vector<std::string> args : {std::vector<std::string>{"--backend", "notaurl"}, {"--backend", "ftp://x"},
                                          {"--backend=http://"}, {(root / "missing.json").string()}}) {
        ASSERT_EQ(e2e::Run(Game(args), root / "game.log", 20), 2) << args[0];
        std::string errors = Errors();
        // A usage error must be exactly one line, with the program's name in front.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind("snortlock: ", 0), 0u) << errors;
    }
}

TEST_F(GameExit, ADataFolderThatCannotBeWrittenStopsTheGameWithItsName) {
    // No folder can be created beneath a regular file, so this path fails whatever the user's
    // permissions are.
    fs::path file = root / "a-file";
    { std::ofstream(file) << "not a folder"; }
    // Built by hand because Game() already puts in a --data-dir of its own.
    std::vector<std::string> args = {e2e::BuildDir() + "/apps/snortlock/snortlock", "--headless", "--data-dir",
                                     (file / "data").string(), "--backend", "http://127.0.0.1:9"};
    EXPECT_EQ(e2e::Run(args, root / "game.log", 20), 1);
    EXPECT_NE(LastLine(Errors()).find("the data folder " + (file / "data").string() + " cannot be written"),
              std::string::npos)
        << Errors();
}

// Two games on one data folder would save the player's count over each other: the second one
// says so and stops, and the first plays on.
TEST_F(GameExit, ASecondGameOnTheSameDataFolderRefusesToStart) {
    e2e::Process first(Game({"--scene", "Main", "--backend", "http://127.0.0.1:9", "--autoplay", "1"}), root / "game.log");
    fs::path socket = data / "deeplink.sock";
    for (int i = 0; i < 300 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(socket)) << Errors();
    EXPECT_EQ(e2e::Run(Game({"--scene", "Main", "--backend", "http://127.0.0.1:9"}), root / "second.log", 20), 1);
    std::string second = e2e::ReadFile(root / "second.log");
    EXPECT_NE(LastLine(second).find("the data folder " + data.string() + " is in use"), std::string::npos) << second;
    ::kill(first.Pid(), SIGTERM);
    EXPECT_EQ(first.Wait(60), 128 + SIGTERM) << Errors();
}

TEST_F(GameExit, AutoplayThatPlaysNoRoundGivesUpThoughRetriesGoOn) {
    int code = e2e::Run(Game({"--scene", "Main", "--backend", "http://127.0.0.1:9", "--autoplay", "2", "--give-up", "12"}),
                        root / "game.log", 120);
    EXPECT_EQ(code, 3) << Errors();
    // Retries may log before the end, so only the last line is checked for the reason.
    EXPECT_NE(LastLine(Errors()).find("autoplay gave up after 0 of 2 rounds"), std::string::npos) << Errors();
}

TEST_F(GameExit, AStopSignalEndsAHeadlessRunTheOrderlyWay) {
    for (int signal : {SIGTERM, SIGHUP}) {
        e2e::Process game(Game({"--scene", "Main", "--backend", "http://127.0.0.1:9", "--autoplay", "1"}), root / "game.log");
        fs::path socket = data / "deeplink.sock";
        for (int i = 0; i < 300 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(fs::exists(socket)) << Errors();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::kill(game.Pid(), signal);
        EXPECT_EQ(game.Wait(60), 128 + signal) << Errors();
        EXPECT_FALSE(fs::exists(socket)) << "the deep-link socket is removed on the way out";
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_FALSE(entry.path().string().ends_with("-wal")) << entry.path() << " left after signal " << signal;
        EXPECT_NE(e2e::ReadFile(data / "snortlock.log").find("Stopping on"), std::string::npos);
    }
}

// A second start with a link hands it to the running game and is done: no failure.
TEST_F(GameExit, ALinkHandedToTheRunningGameEndsTheSecondStartWell) {
    e2e::Process game(Game({"--scene", "Main", "--backend", "http://127.0.0.1:9", "--autoplay", "1"}), root / "game.log");
    fs::path socket = data / "deeplink.sock";
    for (int i = 0; i < 300 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(socket)) << Errors();
    EXPECT_EQ(e2e::Run(Game({"--deep-link", "https://snortlock.page.link/play"}), root / "second.log", 20), 0)
        << e2e::ReadFile(root / "second.log");
    ::kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.Wait(60), 128 + SIGTERM) << Errors();
}

// Only the game's languages are taken, in any letter case; the choice is stored in lower case.
TEST_F(GameExit, AnUnlistedLocaleIsAUsageErrorAndAListedOneIsLowerCased) {
    for (const char* code : {"de", "", "english"}) {
        EXPECT_EQ(e2e::Run(Game({"--locale", code, "--backend", "http://127.0.0.1:9"}), root / "game.log", 20), 2) << code;
        EXPECT_NE(Errors().find("--locale takes en, ar or fr"), std::string::npos) << Errors();
    }
    EXPECT_EQ(e2e::Run(Game({"--locale", "AR", "--backend", "http://127.0.0.1:9", "--scene", "Splash", "--virtual-time",
                             "--frames", "1"}),
                       root / "game.log", 30),
              0)
        << Errors();
    ASSERT_TRUE(engine::PlayerPrefs::Open((data / "prefs.db").string()));
    EXPECT_EQ(engine::PlayerPrefs::GetString(Tessarin::Localization::LocalizationManager::PlayerPrefsKey, "?"), "ar");
    engine::PlayerPrefs::Close();
}

// The first lines of --help (the synopsis) name every option the lines after it explain.
TEST_F(GameExit, TheHelpsSynopsisNamesEveryOption) {
    snortlock::testsupport::ChildProcess game({e2e::BuildDir() + "/apps/snortlock/snortlock", "--help"},
                                              {.captureStdout = true});
    std::string help = game.ReadAll();
    ASSERT_EQ(game.Wait(20), 0);
    std::string synopsis = help.substr(0, help.find("\n  --"));
    std::istringstream lines(help.substr(synopsis.size()));
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  --")) continue;
        std::string option = line.substr(2, line.find_first_of(" ,", 2) - 2);
        ++options;
        EXPECT_NE(synopsis.find("[" + option), std::string::npos) << option << " is missing from\n" << synopsis;
    }
    EXPECT_GT(options, 10);
}

}  // namespace
