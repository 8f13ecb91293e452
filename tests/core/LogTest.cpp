/*
 * Exercises engine::Log through two outputs: a LogCapture that collects lines in memory and a
 * size-limited file. The enabled flag, the file and the minimum level are set through static
 * calls, so the tests put back what they change.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

TEST(Log, DisabledLogDropsMessages) {
    engine::LogCapture capture;
    engine::Log::Info("one");
    // Switching the log off drops even an error before it reaches the capture, so two of the three
    // messages remain.
    engine::Log::SetEnabled(false);
    engine::Log::Error("two");
    engine::Log::SetEnabled(true);
    engine::Log::Warning("three");
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
}

namespace {
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(Log, TheFileGetsTimeStampedLinesAtTheChosenLevelAndStaysBounded) {
    namespace fs = std::filesystem;
    // The process id keeps the folders of test processes running at the same time apart.
    fs::path folder = fs::temp_directory_path() / ("log-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path file = folder / "game.log";
    engine::LogCapture capture;
    engine::Log::SetFile(file.string(), 4096);
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    engine::Log::Info("left out of the file");
    engine::Log::Warning("kept");
    // Back to Info before the loop below, whose lines would otherwise not reach the file.
    engine::Log::SetMinimumLevel(engine::LogLevel::Info);
    std::string text = ReadAll(file);
    EXPECT_EQ(text.find("left out"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[warning\] kept\n$)"))) << text;
    EXPECT_TRUE(capture.Contains("left out of the file")) << "sinks still get every line";

    // Each message has at least 37 characters, so 200 of them come to over 7400 bytes and must
    // overflow the 4096 limit, moving older lines to "game.log.1".
    for (int i = 0; i < 200; ++i) engine::Log::Info("a line long enough to fill the file " + std::to_string(i));
    EXPECT_LE(fs::file_size(file), 4096u);
    EXPECT_LE(fs::file_size(file.string() + ".1"), 4096u);
    EXPECT_NE(ReadAll(file).find("fill the file 199"), std::string::npos) << "the newest lines are in the file";
    engine::Log::SetFile("");
    fs::remove_all(folder);
}

TEST(Log, LevelNamesParse) {
    engine::LogLevel level = engine::LogLevel::Info;
    EXPECT_TRUE(engine::Log::ParseLevel("error", level));
    EXPECT_EQ(level, engine::LogLevel::Error);
    EXPECT_FALSE(engine::Log::ParseLevel("loud", level));
}
