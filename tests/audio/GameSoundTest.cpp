// What the game sounds like: one autoplayed round, headless against the real backend, with
// OpenAL's wave driver writing everything played to a file whose loudness is then measured
// around the moments the game's log names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/prefs/PlayerPrefs.h"
#include "tests/audio/WaveLoudness.h"
#include "tests/e2e/GameProcess.h"
#include "tests/net/BackendServer.h"
#include "tests/support/PerTestPath.h"

namespace fs = std::filesystem;

namespace {

constexpr double kWindow = 0.05;  // seconds per loudness window
constexpr double kHeard = 0.01;   // a steady level above this is heard (music alone is ~0.02)
constexpr double kSilent = 0.001;

// Seconds of the day of a log line's time stamp ("2027-01-02 07:22:58.272 [info] ...").
double StampSeconds(const std::string& line) {
    int h = 0, m = 0;
    double s = 0;
    return std::sscanf(line.c_str(), "%*d-%*d-%*d %d:%d:%lf", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
}

// One run's recording and the times of its log lines, in seconds into the recording.
struct Heard {
    std::unique_ptr<WaveLoudness> sound;
    std::map<std::string, double> at;  // line fragment -> seconds after the output opened
    std::string log;
};

class GameSound : public ::testing::Test {
protected:
    static inline fs::path shared;
    static inline std::unique_ptr<nettest::BackendServer> server;
    fs::path root = snortlock::testsupport::PerTestPath("snortlock-sound");

    static void SetUpTestSuite() {
        shared = fs::temp_directory_path() / ("snortlock-sound-backend-" + std::to_string(::getpid()));
        fs::create_directories(shared);
        ASSERT_EQ(e2e::Run({nettest::BackendServer::Binary(), "seed", "--data", (shared / "data").string(), "--media",
                            e2e::AssetsDir() + "/generated/backend"},
                           shared / "seed.log"),
                  0)
            << e2e::ReadFile(shared / "seed.log");
        server = std::make_unique<nettest::BackendServer>((shared / "data").string());
    }
    static void TearDownTestSuite() {
        server.reset();
        std::error_code ec;
        fs::remove_all(shared, ec);
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(root, ec);
    }

    // One round at twice the speed, the player's sound settings stored beforehand.
    Heard Play(const std::map<std::string, float>& settings) {
        fs::path data = root / "player", wave = root / "played.wav", config = root / "alsoft.conf";
        fs::create_directories(data);
        EXPECT_TRUE(engine::PlayerPrefs::Open((data / "prefs.db").string()));
        for (const auto& [key, value] : settings)
            key.ends_with("STATE") ? engine::PlayerPrefs::SetInt(key, int(value)) : engine::PlayerPrefs::SetFloat(key, value);
        engine::PlayerPrefs::Save();
        engine::PlayerPrefs::Close();
        std::ofstream(config) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 48000\n[wave]\nfile = "
                              << wave.string() << "\n";
        ::setenv("ALSOFT_CONF", config.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        int code = e2e::Run({e2e::BuildDir() + "/apps/snortlock/snortlock", "--headless", "--scene", "Main", "--backend",
                             server->Url(), "--data-dir", data.string(), "--cache-dir", (root / "cache").string(),
                             "--autoplay", "1", "--verdicts", "N", "--time-scale", "2"},
                            root / "game.err", 120);
        ::unsetenv("ALSOFT_DRIVERS");
        ::unsetenv("ALSOFT_CONF");
        Heard heard;
        heard.log = e2e::ReadFile(data / "snortlock.log");
        EXPECT_EQ(code, 0) << heard.log;
        heard.sound = std::make_unique<WaveLoudness>(wave, kWindow);
        std::istringstream lines(heard.log);
        const char* const opened = "AudioDevice -> Sound output opened";
        for (std::string line; std::getline(lines, line);)
            for (const char* moment : {opened, "Prank Show Delay", "Autoplay -> Round 1:", "Autoplay -> 1 rounds played"})
                if (line.find(moment) != std::string::npos && !heard.at.contains(moment)) heard.at[moment] = StampSeconds(line);
        // The recording starts as the output opens, on the first sound.
        EXPECT_TRUE(heard.at.contains(opened)) << heard.log;
        const double start = heard.at[opened];
        for (auto& [moment, seconds] : heard.at) seconds -= start;
        EXPECT_EQ(heard.at.size(), 4u) << heard.log;
        return heard;
    }
};

// How far the recording's clock may stray from the log's on a loaded machine: the output's
// thread starts a little after the line that says it opened.
constexpr double kSlack = 0.3;

TEST_F(GameSound, MusicPlaysOnTheTitleAndStatsScreensFallsSilentUnderTheClipAndTheVerdictSounds) {
    Heard heard = Play({});
    ASSERT_FALSE(heard.sound->empty()) << heard.log;
    const double clip = heard.at["Prank Show Delay"], verdict = heard.at["Autoplay -> Round 1:"],
                 end = heard.at["Autoplay -> 1 rounds played"];
    const double title = heard.sound->Level(0.2, clip - 0.1);
    EXPECT_GT(title, kHeard) << "the title screen's music";
    // The clip's own sound goes to the player's output, not here: under the clip, music is
    // silent but for the clicks of the panels autoplay opens and closes.
    EXPECT_LT(heard.sound->Level(clip + 0.15, verdict - 0.05), title * 0.1) << "the music under the clip";
    EXPECT_GT(heard.sound->Peak(clip + 0.15, verdict - 0.05), kHeard) << "the panels' buttons click";
    EXPECT_GT(heard.sound->Peak(verdict - kSlack, verdict + 0.5 + kSlack), 4 * title) << "the verdict's sound";
    const double stats = heard.sound->Level(verdict + 1.5, end);
    EXPECT_GT(stats, title * 0.5) << "the stats screen's music";
    EXPECT_LT(stats, title * 2) << "the stats screen's music";
}

TEST_F(GameSound, WithMusicSwitchedOffOnlyTheEffectsAreHeard) {
    Heard heard = Play({{"PLAYERPREFS_MUSICSTATE", 0}});
    ASSERT_FALSE(heard.sound->empty()) << heard.log;
    const double verdict = heard.at["Autoplay -> Round 1:"], end = heard.at["Autoplay -> 1 rounds played"];
    // The first click opens the output; what follows is effects and silence between them.
    EXPECT_GT(heard.sound->Peak(0, verdict - 0.05), kHeard) << "the panels' buttons click";
    EXPECT_LT(heard.sound->Level(0, verdict - 0.05), kSilent) << "no music under the clicks";
    EXPECT_GT(heard.sound->Peak(verdict - kSlack, verdict + 0.5 + kSlack), 2 * kHeard) << "the verdict's sound";
    EXPECT_LT(heard.sound->Peak(verdict + 1.5, end), kSilent) << "no music on the stats screen";
}

TEST_F(GameSound, WithEffectsSwitchedOffTheTapsAreSilent) {
    // The music plays at volume 0, so the output opens and records whatever else sounds.
    Heard heard = Play({{"PLAYERPREFS_SFXSTATE", 0}, {"PLAYERPREFS_MUSICVOLUME", 0}});
    ASSERT_FALSE(heard.sound->empty()) << heard.log;
    EXPECT_GT(heard.sound->seconds(), heard.at["Autoplay -> 1 rounds played"] - 0.5);
    EXPECT_LT(heard.sound->Peak(0, heard.sound->seconds()), kSilent);
}

}  // namespace
