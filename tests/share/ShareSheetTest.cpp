// The desktop share sheet: the clipboard with a window's video system, else the outbox file.
#include "engine/share/ShareSheet.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Records the text of each share that OnShared reports, so that tests can tell a share that
// happened from one that failed. The event is static and outlives the fixture, and the handler
// captures this, so TearDown must unsubscribe it or a later share would call into a destroyed
// object.
class ShareSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        subscription = engine::ShareSheet::OnShared.Subscribe([this](const engine::ShareContent& c) { shared.push_back(c.text); });
    }
    void TearDown() override {
        engine::ShareSheet::OnShared.Unsubscribe(subscription);
        engine::ShareSheet::UseClipboard(false);
        engine::ShareSheet::SetOutbox("");
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("share-test-" + std::to_string(::getpid()));
    std::vector<std::string> shared;
    std::uint64_t subscription = 0;
};

TEST_F(ShareSheetTest, TheClipboardHoldsTheSubjectTheTitleWhereItDiffersAndTheText) {
    // Parts are joined by a blank line. A title equal to the subject is written once, and empty
    // parts leave no blank lines behind: with only a text, the clipboard holds just "text".
    struct Case {
        engine::ShareContent content;
        const char* clipboard;
    } cases[] = {{{"Snortlock", "Snortlock", "a\nb\nc"}, "Snortlock\n\na\nb\nc"},
                 {{"Subject", "Title", "text"}, "Subject\n\nTitle\n\ntext"},
                 {{"", "", "text"}, "text"}};
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL reads the driver variable while it starts the video system, so it has to be set before
    // this call. The dummy driver needs no display.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    engine::ShareSheet::UseClipboard(true);
    for (const auto& c : cases) {
        ASSERT_TRUE(engine::ShareSheet().SetSubject(c.content.subject).SetTitle(c.content.title).SetText(c.content.text).Share());
        char* text = SDL_GetClipboardText();
        EXPECT_EQ(std::string(text), c.clipboard);
        // SDL allocates the returned string and the caller must release it with SDL_free.
        SDL_free(text);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(shared.size(), 3u);
}

TEST_F(ShareSheetTest, WithoutAWindowEachShareIsOneLineOfTheOutboxAndAFailedWriteIsNoShare) {
    std::filesystem::create_directories(folder);
    engine::ShareSheet::SetOutbox((folder / "outbox.jsonl").string());
    // The line break and the quotes in the text must be escaped in the file, or this share would
    // spread over two lines and the reads below would go wrong.
    ASSERT_TRUE(engine::ShareSheet().SetSubject("S").SetTitle("T").SetText("one\ntwo \"quoted\"").Share());
    ASSERT_TRUE(engine::ShareSheet().SetText("second").Share());
    std::ifstream in(folder / "outbox.jsonl");
    std::string first, second, rest;
    std::getline(in, first);
    std::getline(in, second);
    // A third read must fail: two shares make exactly two lines.
    EXPECT_FALSE(std::getline(in, rest));
    EXPECT_EQ(nlohmann::json::parse(first), (nlohmann::json{{"subject", "S"}, {"title", "T"}, {"text", "one\ntwo \"quoted\""}}));
    EXPECT_EQ(nlohmann::json::parse(second)["text"], "second");

    // Nothing creates the "missing" folder, so the outbox file can't be opened for writing.
    engine::ShareSheet::SetOutbox((folder / "missing" / "outbox.jsonl").string());
    EXPECT_FALSE(engine::ShareSheet().SetText("lost").Share());
    // The lost share isn't among the reported ones: OnShared fires only for the two that were
    // written.
    EXPECT_EQ(shared, (std::vector<std::string>{"one\ntwo \"quoted\"", "second"}));
}

}  // namespace
