/*
 * Drives Runner::Main with made-up command lines and checks exit codes, screenshots, log lines and
 * the hooks a subclass may override. The fixture writes a one-box Square scene into a temporary
 * folder, and the Run helpers turn a list of strings into argc and argv. The codes expected from
 * the plain Runner are 0 for success, 1 for a run that failed and 2 for rejected arguments. Some
 * tests find the real assets or the source tree through environment variables and fail when these
 * are not set.
 */
#include "apps/snortlock/Runner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/window/FrameRenderer.h"

namespace snortlock {
namespace {

namespace fs = std::filesystem;

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without these variables a run cannot find a desktop display through them, even when its
        // arguments leave out --headless. The change lasts for the rest of the process.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        folder = fs::temp_directory_path() / ("runner-test-" + std::to_string(::getpid()));
        fs::create_directories(folder / "assets/scenes");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a runner reads it.
        std::ofstream(folder / "assets/scenes/Square.scene.json") << R"({"objects": [
            {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
            {"id": "box", "name": "Box", "parent": "canvas", "components": [
              {"type": "RectTransform", "fields": {"sizeDelta": [540, 960]}},
              {"type": "Image", "fields": {"color": "#FF0000"}}]}]})";
    }
    void TearDown() override { fs::remove_all(folder); }

    static int Run(std::vector<std::string> args) {
        Runner runner;
        return Run(std::move(args), runner);
    }
    // The list is taken by value because the program name is put in front and Main needs writable
    // strings. The pointers are collected only after the insert, which may move the strings, and
    // they stay valid until Main returns.
    static int Run(std::vector<std::string> args, Runner& runner) {
        args.insert(args.begin(), "snortlock");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return runner.Main(static_cast<int>(argv.size()), argv.data());
    }

    fs::path folder;
};

TEST_F(RunnerTest, HeadlessRunWritesTheScheduledScreenshots) {
    std::string shots = (folder / "shots").string();
    ASSERT_EQ(Run({"--headless", "--scene", "Square", "--frames", "5", "--screenshots", shots, "--screenshot-every", "2",
                   "--assets", (folder / "assets").string()}),
              0);
    // Every second frame of five gives 2 and 4. Frame 5 is no multiple of 2 but is expected as
    // well, because it is the last.
    for (const char* name : {"Square_00002.png", "Square_00004.png", "Square_00005.png"})
        EXPECT_TRUE(fs::exists(folder / "shots" / name)) << name;
    auto last = engine::ImageCodec::DecodeFile((folder / "shots/Square_00005.png").string());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width, 540);
    EXPECT_EQ(last->height, 960);
    EXPECT_EQ(last->At(270, 480), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(last->At(10, 10), (engine::Color32{0, 0, 0, 255}));
}

// A screenshot asked for by the shell (autoplay's, say), not by the schedule, that cannot be
// written fails the run too.
TEST_F(RunnerTest, AnyScreenshotThatCannotBeWrittenFailsTheRun) {
    class ShootingRunner : public Runner {
    protected:
        void BeforeFrame(int frame) override {
            if (frame == 2) renderer().Capture().Request("taken.png");
        }
    } runner;
    // The run itself is otherwise good, so the exit code 1 has to come from this one failed write.
    fs::create_directories(folder / "shots/taken.png");  // a folder where the file would go
    engine::LogCapture log;
    EXPECT_EQ(Run({"--headless", "--scene", "Square", "--frames", "3", "--screenshots", (folder / "shots").string(),
                   "--assets", (folder / "assets").string()},
                  runner),
              1);
    EXPECT_TRUE(log.Contains("Some screenshots could not be written"));
}

TEST_F(RunnerTest, TheDemoSceneLoadsWithoutErrors) {
    const char* assets = std::getenv("SNORTLOCK_ASSETS_DIR");
    ASSERT_NE(assets, nullptr);
    engine::LogCapture log;
    ASSERT_EQ(Run({"--headless", "--scene", "Demo", "--frames", "2", "--screenshots", (folder / "demo").string(),
                   "--assets", assets}),
              0);
    // A run can log an error and still exit with 0, so the lines are checked one by one.
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_TRUE(fs::exists(folder / "demo/Demo_00002.png"));
}

// Started from a folder that holds a bare assets/ (the source tree, where ./run.sh starts it),
// the game reads its own build folder's assets, which hold the generated ones too.
TEST_F(RunnerTest, WithoutAssetsGivenTheProgramsOwnAreReadBeforeTheWorkingFolders) {
    const fs::path before = fs::current_path();
    // The fixture's folder has an assets/scenes with only Square in it. If the working folder were
    // read first, Demo would not be found.
    fs::current_path(folder);
    engine::LogCapture log;
    int code = Run({"--headless", "--scene", "Demo", "--frames", "2", "--screenshots", (folder / "demo").string()});
    // Restored before the checks and before TearDown removes the folder. An ASSERT between the two
    // changes could return early and leave later tests in a deleted folder.
    fs::current_path(before);
    EXPECT_EQ(code, 0);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// The game's shell adds its options and acts between frames.
class ExtendedRunner : public Runner {
public:
    std::string extra;
    int before = 0, after = 0;

protected:
    // False says the option is not this shell's. Reading through args.Value is what lets both
    // "--extra yes" and "--extra=yes" work.
    bool ParseOption(const std::string& option, CommandLine& args) override {
        if (option != "--extra") return false;
        args.Value(option, extra);
        return true;
    }
    void BeforeFrame(int frame) override { before = frame; }
    // Counts only the frames where the renderer's total equals the frame number, so a total of 4
    // after four frames shows that numbering starts at 1 and that each frame was already drawn
    // when this was called.
    void AfterFrame(int frame) override { after += renderer().FramesRendered() == static_cast<std::uint64_t>(frame); }
    // Gives 0 only if the run went well and the option's value arrived; 3 marks a failure of
    // either.
    int Finish(int code) override { return code == 0 && extra == "yes" ? 0 : 3; }
};

TEST_F(RunnerTest, TheGameShellExtendsTheOptionsAndTheFrameLoop) {
    ExtendedRunner runner;
    EXPECT_EQ(Run({"--headless", "--scene", "Square", "--extra", "yes", "--frames", "4", "--assets", (folder / "assets").string()}, runner),
              0);
    EXPECT_EQ(runner.before, 4);
    EXPECT_EQ(runner.after, 4);
}

TEST_F(RunnerTest, OptionsTakeTheirValueAttachedOrApart) {
    std::string assets = (folder / "assets").string();
    ExtendedRunner runner;
    EXPECT_EQ(Run({"--headless", "--scene=Square", "--extra=yes", "--frames=3", "--assets=" + assets}, runner), 0);
    EXPECT_EQ(runner.before, 3);
    // The same kind of run as above, except that the flag has a value attached, which must be
    // rejected as a bad argument.
    EXPECT_EQ(Run({"--headless=yes", "--scene", "Square", "--frames", "1", "--assets", assets}), 2)
        << "a flag takes no value";
}

TEST_F(RunnerTest, HelpAndVersionAnswerAndExitZero) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Run({"-h"}), 0);
    EXPECT_EQ(Run({"--version"}), 0);
}

// The splash shows the identity's version: it must be the build's.
TEST_F(RunnerTest, TheIdentityRecordsCarryTheBuildsVersion) {
    const char* source = std::getenv("SNORTLOCK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const char* config : {"Android.config.json", "iOS.config.json"}) {
        std::ifstream in(fs::path(source) / "assets/config" / config);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The match is on exact text, with one space after the colon, so reformatting a record
        // breaks this even when the version is right. A file that cannot be opened reads as empty
        // and fails too.
        EXPECT_NE(text.find(std::string("\"version\": \"") + Runner::Version() + "\""), std::string::npos) << config;
    }
}

// A stop signal ends the frame loop, and the shell still finishes the orderly way.
TEST_F(RunnerTest, ATerminationSignalStopsTheRunThroughFinish) {
    class SignalledRunner : public Runner {
    public:
        bool finished = false;

    protected:
        void BeforeFrame(int frame) override {
            // raise returns only after the signal's handler has run, so the stop is already noted
            // when frame 3 goes on.
            if (frame == 3) ::raise(SIGTERM);
        }
        int Finish(int code) override {
            finished = true;
            return code;
        }
    } runner;
    // The frame count is far beyond what the test needs, so that the signal and not the limit ends
    // the run. SIGTERM is 15 on Linux, which makes the expected code 143.
    EXPECT_EQ(Run({"--headless", "--scene", "Square", "--frames", "100000", "--assets", (folder / "assets").string()}, runner),
              128 + SIGTERM);
    EXPECT_TRUE(runner.finished);
}

TEST_F(RunnerTest, BadArgumentsAndMissingScenesFail) {
    engine::LogCapture log;
    EXPECT_EQ(Run({"--frames", "zero"}), 2);
    EXPECT_EQ(Run({"--bogus"}), 2);
    EXPECT_EQ(Run({"--log-level", "loud"}), 2);
    EXPECT_EQ(Run({"--scene", "../etc/passwd"}), 2);
    // The arguments are well formed here, so the failure comes from loading and gives 1 instead of
    // 2. The log must name the scene that was not found.
    EXPECT_EQ(Run({"--headless", "--scene", "Missing", "--frames", "1", "--assets", (folder / "assets").string()}), 1);
    EXPECT_TRUE(log.Contains("Missing"));
}

}  // namespace
}  // namespace snortlock
