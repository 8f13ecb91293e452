// run.sh's last step, scripts/play.sh, with a stand-in game: the backend it starts is stopped
// however the game ends, a stop by the player is no failure, and a question to the game
// (--version) starts nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/BackendLaunch.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PerTestPath.h"

namespace fs = std::filesystem;
using snortlock::testsupport::ChildProcess;
using snortlock::testsupport::ReadFile;
using snortlock::testsupport::SourceDir;

namespace {

class PlayScript : public ::testing::Test {
protected:
    fs::path root = snortlock::testsupport::PerTestPath("snortlock-play-script");
    fs::path game = root / "game.sh";

    void SetUp() override {
        fs::create_directories(root);
        // Says how it was called and ends as it is told.
        std::ofstream(game) << "#!/bin/sh\necho \"game $*\" >>\"" << (root / "calls").string()
                            << "\"\nexit \"${FAKE_GAME_STATUS:-0}\"\n";
        fs::permissions(game, fs::perms::owner_all);
        setenv("SNORTLOCK_GAME_BIN", game.c_str(), 1);
        setenv("SNORTLOCK_BACKEND_BIN", snortlock::testsupport::BackendBinary().c_str(), 1);
        setenv("SNORTLOCK_BACKEND_DATA", (root / "backend").c_str(), 1);
        setenv("DISPLAY", ":99", 1);  // the window path: the game is the script's last word
        unsetenv("CI");
    }
    void TearDown() override {
        // A backend the script left running must not outlive the test.
        ChildProcess({"/bin/bash", SourceDir() + "/scripts/backend.sh", "stop"}).Wait(30);
        if (!HasFailure()) fs::remove_all(root);
    }

    // play.sh's exit status; its stdout and stderr land in `output`.
    int Play(const std::vector<std::string>& args, std::string& output) {
        std::vector<std::string> command = {"/bin/bash", SourceDir() + "/scripts/play.sh"};
        command.insert(command.end(), args.begin(), args.end());
        ChildProcess process(command, {.captureStdout = true, .stderrFile = root / "stderr"});
        output = process.ReadAll();
        int status = process.Wait(120);
        output += ReadFile(root / "stderr");
        return status;
    }
    // The backend process the script started is gone.
    bool BackendStopped() const {
        std::ifstream pidFile(root / "backend/server.pid");
        int pid = 0;
        if (!(pidFile >> pid)) return true;
        return ::kill(pid, 0) != 0;
    }
};

TEST_F(PlayScript, TheBackendStopsWhenTheGameEndsHoweverItEnds) {
    struct Case {
        const char* status;
        int exit;
        bool failure;
    } cases[] = {{"0", 0, false}, {"130", 130, false}, {"143", 143, false}, {"1", 1, true}};
    for (const auto& c : cases) {
        setenv("FAKE_GAME_STATUS", c.status, 1);
        std::string output;
        EXPECT_EQ(Play({"--locale", "fr"}, output), c.exit) << output;
        EXPECT_TRUE(BackendStopped()) << "the game ended with " << c.status;
        EXPECT_EQ(output.find("error:") != std::string::npos, c.failure) << output;
        if (c.exit == 130) EXPECT_NE(output.find("stopped by the player"), std::string::npos) << output;
    }
    EXPECT_NE(ReadFile(root / "calls").find("--locale fr"), std::string::npos);
}

TEST_F(PlayScript, AQuestionToTheGameStartsNoBackend) {
    unsetenv("FAKE_GAME_STATUS");
    for (const char* question : {"--version", "--help"}) {
        std::string output;
        EXPECT_EQ(Play({question}, output), 0) << output;
        EXPECT_FALSE(fs::exists(root / "backend/server.pid")) << question;
        EXPECT_EQ(ReadFile(root / "calls"), std::string("game ") + question + "\n");
        fs::remove(root / "calls");
    }
}

}  // namespace
