// Sharing: the count, the sharers' board and achievements, the text for the player's locale,
// the share outbox; and the rate-and-share prompt's buttons.
#include "Assets/_Content/__Scripts/ShareManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/RateShareManager.h"
#include "engine/share/ShareSheet.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "tests/game/GameFlow.h"

using namespace com::Brackenlow::Snortlock;
using engine::PlayerPrefs;
using Tessarin::Localization::LocalizationManager;

namespace {

// Adds a ShareManager to the challenge screen. Player prefs and game services stay open for the
// whole test, so their contents outlast a second boot within it.
class Sharing : public gametest::GameFlow {
protected:
    ShareManager* share = nullptr;

    // Boot replaces the runtime, so the ShareManager is created anew after it, and a pointer kept
    // from an earlier call must not be used. Link and texts are set before the first frames run.
    void BootSharing(std::vector<ShareManager::LocalizedShare> texts) {
        Boot(600);
        share = engine::GameObject::Create("Share")->AddComponent<ShareManager>();
        share->shareBaseLink = "https://snort.test/";
        share->localizedShares = std::move(texts);
        RunFor(0.05);
    }
    // The shares written to the outbox so far.
    std::vector<nlohmann::json> Outbox() const {
        // Reads the whole outbox again on each call, one JSON object per line in file order, so
        // back() is the latest share. A missing file gives an empty list.
        std::vector<nlohmann::json> lines;
        std::ifstream in(engine::ShareSheet::Outbox());
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    static bool Unlocked(const std::string& achievement) {
        return engine::gameservices::GameServices::Default().IsUnlocked(achievement);
    }
};

TEST_F(Sharing, EachShareIsCountedAndTheFifthUnlocksTheFirstSharerAchievement) {
    BootSharing({{"en", "Snortlock", "Can you keep a straight face?", {"I kept a straight face!"}, {"abc"}}});
    share->Share();
    EXPECT_EQ(PlayerPrefs::GetInt(Consts::PLayerPrefs_Shares, 0), 1);
    EXPECT_FALSE(Unlocked("sharer5times"));
    ASSERT_EQ(Outbox().size(), 1u);
    EXPECT_EQ(Outbox()[0], (nlohmann::json{{"subject", "Snortlock"},
                                           {"title", "Snortlock"},
                                           {"text", "I kept a straight face!\nCan you keep a straight face?\nhttps://snort.test/abc"}}));
    // One share before and three here make four, one short of the achievement.
    for (int i = 0; i < 3; ++i) share->Share();
    EXPECT_FALSE(Unlocked("sharer5times"));
    share->Share();
    EXPECT_TRUE(Unlocked("sharer5times"));
    EXPECT_FALSE(Unlocked("sharer50times"));
    // The board holds the running count of shares, not a separate score.
    EXPECT_EQ(engine::gameservices::GameServices::Default().BestScore("sharers"), 5);

    // The count carries over to the next run.
    BootSharing({{"en", "Snortlock", "", {"m"}, {"l"}}});
    // Five shares are stored from the first run, so this one makes six.
    share->Share();
    EXPECT_EQ(PlayerPrefs::GetInt(Consts::PLayerPrefs_Shares, 0), 6);
}

TEST_F(Sharing, TheTextsAreThoseOfTheFirstEntryOfTheLocaleWhateverItsCase) {
    struct Case {
        const char* stored;  // the player's locale; none stored is the default "en"
        const char* title;
    } cases[] = {{"FR", "Snortlock FR first"}, {"fr", "Snortlock FR first"}, {"", "Snortlock EN"},
                 {"de", "Snortlock EN"}};
    // Two entries match "fr" when case is ignored, and the one listed first has to win. The "de"
    // case matches none and gets the "en" texts.
    BootSharing({{"en", "Snortlock EN", "s", {"m"}, {"l"}},
                 {"Fr", "Snortlock FR first", "s", {"m"}, {"l"}},
                 {"fr", "Snortlock FR second", "s", {"m"}, {"l"}}});
    for (const auto& c : cases) {
        // The empty case removes the key instead of storing an empty locale, so that the default
        // applies.
        if (*c.stored) PlayerPrefs::SetString(LocalizationManager::PlayerPrefsKey, c.stored);
        else PlayerPrefs::DeleteKey(LocalizationManager::PlayerPrefsKey);
        share->Share();
        EXPECT_EQ(Outbox().back()["title"], c.title) << c.stored;
    }
}

TEST_F(Sharing, TheMessageAndTheShortLinkAreDrawnFromTheirLists) {
    BootSharing({{"en", "T", "sub", {"one", "two", "three"}, {"a", "b"}}});
    std::set<std::string> texts;
    // Three messages with two links give 6 different texts. With even, independent draws, 60
    // shares miss one of them about once in 10,000 runs.
    for (int i = 0; i < 60; ++i) {
        share->Share();
        texts.insert(Outbox().back()["text"].get<std::string>());
    }
    EXPECT_EQ(texts.size(), 6u) << "every message with every link";
    for (const auto& text : texts) EXPECT_NE(text.find("\nsub\nhttps://snort.test/"), std::string::npos) << text;
}

TEST_F(Sharing, ThePromptRatesAndSharesWhileOpenAndClosingItShowsTheNextClip) {
    // Opening the store page is checked through its log line below, so no opener command is set.
    engine::Application::SetUrlOpener({});
    BootSharing({{"en", "T", "s", {"m"}, {"l"}}});
    // Supplies the store page that Rate opens. It comes after BootSharing because that call
    // replaces the runtime the object lives in.
    gametest::AddGameIdentity();
    auto* prompt = engine::GameObject::Create("Prompt")->AddComponent<RateShareManager>();
    prompt->transitionInOptions3Down = Marked("prompt in");
    prompt->transitionOutOptions3Down = Marked("prompt out");
    auto* spinner = engine::GameObject::Create("Spinner");
    // The spinner starts hidden, so seeing it active later shows that closing the prompt made the
    // controller go on to the next clip.
    controller->loadingVideoIndicator = spinner;
    spinner->SetActive(false);
    prompt->Show();
    RunFor(0.05);
    prompt->Rate();
    prompt->Share();
    RunFor(0.05);
    EXPECT_EQ(Lines("Application -> Opening https://play.test/snortlock"), 1);
    EXPECT_EQ(Outbox().size(), 1u);
    // Rating and sharing both leave the prompt open; only Close below begins the closing
    // transition.
    EXPECT_EQ(Marks("prompt out"), 0);
    EXPECT_FALSE(spinner->activeSelf());
    controller->pranksShownRateWatcher = 99;  // the gates are skipped after the prompt
    prompt->Close();
    RunFor(0.05);
    EXPECT_EQ(Marks("prompt out"), 1);
    EXPECT_EQ(Marks("prompt in"), 1);
    EXPECT_TRUE(spinner->activeSelf());
    // The opener is set through a static call and outlasts this test, so it is put back. The
    // checks above are all EXPECT, which lets a failing test still get here.
    engine::Application::SetUrlOpener({"xdg-open"});
}

}  // namespace
