/*
 * Checks the achievements and leaderboard panels by the rows they put under a content object. The
 * panels read the process-wide game services, so the fixture opens those on a temporary store and
 * closes them afterwards. A test fills in a panel's list, records some results, opens the panel
 * and compares title and value pairs. Rows are rebuilt on each opening, and the old ones stay as
 * hidden children until the next frame, which is why some tests step the runtime before counting
 * children.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/gameservices/AchievementsPanel.h"
#include "engine/gameservices/GameServices.h"
#include "engine/gameservices/LeaderboardPanel.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/RtlTextLabel.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::gameservices;

namespace {

class PanelTest : public testing::Test {
protected:
    PanelTest() {
        // The member initialisers have already run here, so the folder name is set and the runtime
        // exists before the content object is created.
        std::filesystem::remove_all(folder);
        GameServices::Default().Open((folder / "gameservices.db").string());
        content = GameObject::Create("Content")->AddComponent<RectTransform>();
    }
    ~PanelTest() override {
        // Closes the shared instance before its file is deleted, so it does not stay open on a
        // removed store for the next test.
        GameServices::Default().Close();
        std::filesystem::remove_all(folder);
    }

    // The object is made inactive before the panel is added, so the panel starts closed and a test
    // sees Open activate it. The content must be set before the first Open, as rows are created
    // under it.
    template <class Panel>
    Panel* MakePanel() {
        GameObject* object = GameObject::Create("Panel");
        object->SetActive(false);
        auto* panel = object->AddComponent<Panel>();
        panel->content = content;
        return panel;
    }
    // "title = value" of each shown row, top to bottom.
    std::vector<std::string> Shown() const {
        std::vector<std::string> rows;
        for (GameObject* row : content->gameObject().children()) {
            // Skips the rows of an earlier opening, which are hidden at once but remain children
            // until a frame has passed.
            if (!row->activeSelf()) continue;
            // Asks for the common base type, so a row reads the same whether its label is plain or
            // right-to-left.
            rows.push_back(row->FindChild("Title")->GetComponent<TextGraphic>()->text + " = " +
                           row->FindChild("Value")->GetComponent<TextGraphic>()->text);
        }
        return rows;
    }

    LogCapture log;
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("panels-" + std::to_string(::getpid()));
    RectTransform* content = nullptr;
};

TEST_F(PanelTest, TheAchievementsPanelShowsWhatIsUnlockedEachTimeItOpens) {
    auto* panel = MakePanel<AchievementsPanel>();
    // The second entry has an empty title, so its row shows the id instead.
    panel->achievements = {{"winner5times", "Straight face x5"}, {"winner50times", ""}};
    GameServices::Default().Unlock("winner5times");
    panel->Open();
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Straight face x5 = Unlocked", "winner50times = Locked"}));

    panel->Close();
    EXPECT_FALSE(panel->gameObject().activeSelf());
    // Unlocked while the panel is closed; the new state appears because Open reads the records
    // again.
    GameServices::Default().Unlock("winner50times");
    panel->Open();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Straight face x5 = Unlocked", "winner50times = Unlocked"}))
        << "the rows of the last opening are gone at once";
    // After one frame the hidden rows are destroyed, leaving two children instead of four.
    runtime.Step(1.0 / 60);
    EXPECT_EQ(content->gameObject().children().size(), 2u);
}

TEST_F(PanelTest, TheLeaderboardPanelShowsThePlayersBestOnEachBoard) {
    auto* panel = MakePanel<LeaderboardPanel>();
    panel->leaderboards = {{"winners", "Straight faces"}, {"losers", "Laughs"}, {"sharers", "Shares"}};
    GameServices::Default().SubmitScore("winners", 1234);
    GameServices::Default().SubmitScore("losers", 0);
    panel->Open();
    // Scores are grouped by thousands. A best of 0 is shown as 0, whereas a board with no score
    // shows a dash in the dim colour.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Straight faces = 1,234", "Laughs = 0", "Shares = -"}));
    auto* firstValue = content->gameObject().children()[0]->FindChild("Value")->GetComponent<Text>();
    EXPECT_EQ(firstValue->color, panel->valueColor);
    auto* emptyValue = content->gameObject().children()[2]->FindChild("Value")->GetComponent<Text>();
    EXPECT_EQ(emptyValue->color, panel->dimColor);
}

// The texts with a translation to the panel's language are replaced; an Arabic row is shaped
// by a right-to-left label and mirrored, its title on the right.
TEST_F(PanelTest, RowsFollowThePanelsLanguageAndRightToLeftRowsAreMirrored) {
    auto* panel = MakePanel<AchievementsPanel>();
    panel->achievements = {{"winner5times", "Straight face x5"}, {"loser5times", "Laughed x5"}};
    // Each entry gives a language, the source text and its replacement. "Laughed x5" has none, so
    // it keeps its source text in both languages.
    panel->translations = {{"ar", "Straight face x5", "\u062C\u062F\u064A x5"}, {"ar", "Locked", "\u0645\u0642\u0641\u0644"},
                           {"fr", "Locked", "Verrouill\u00E9"}};
    panel->Open();
    panel->SetLanguage("ar");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"\u062C\u062F\u064A x5 = \u0645\u0642\u0641\u0644", "Laughed x5 = \u0645\u0642\u0641\u0644"}))
        << "rebuilt at once; a text without a translation stays";
    runtime.Step(1.0 / 60);  // the rows of the first opening go
    // Confirms that the old rows have gone, since the indexes below would otherwise pick rows of
    // the first opening.
    ASSERT_EQ(content->gameObject().children().size(), 2u);
    GameObject* arabic = content->gameObject().children()[0];
    auto* title = arabic->FindChild("Title")->GetComponent<RtlTextLabel>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->alignment, TextAnchor::MiddleRight);
    // An anchor above zero means the title no longer begins at the row's left edge.
    EXPECT_GT(title->GetComponent<RectTransform>()->anchorMin.x, 0.0f);
    // The label type is chosen per text and not per row: here a plain Latin title sits beside a
    // shaped Arabic value.
    GameObject* latin = content->gameObject().children()[1];
    EXPECT_NE(latin->FindChild("Title")->GetComponent<Text>(), nullptr) << "a Latin title keeps its side";
    EXPECT_NE(latin->FindChild("Value")->GetComponent<RtlTextLabel>(), nullptr) << "an Arabic value is shaped";

    panel->Close();
    // Set while closed, the language takes effect at the next Open. The titles have no French
    // entry, so they return to the source text instead of staying Arabic.
    panel->SetLanguage("fr");
    panel->Open();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Straight face x5 = Verrouill\u00E9", "Laughed x5 = Verrouill\u00E9"}));
}

}  // namespace
