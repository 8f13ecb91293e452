// The game's main scene in each language: every text it shows follows a locale switch at once,
// and the flag button cycles the languages and keeps the choice.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gameservices/GameServicesPanel.h"
#include "engine/share/ShareSheet.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RtlTextLabel.h"
#include "engine/ui/Text.h"
#include "tests/localization/MainSceneFixture.h"

using namespace engine;
using Tessarin::Localization::LocalizationManager;

namespace {

// Looks for both the plain Arabic letters (0600 to 06FF) and the presentation forms (FB50 to
// FEFF), because shaping replaces the former with the latter and a shaped label may hold no plain
// letter at all.
bool HasArabic(const std::string& text) {
    for (char32_t c : Utf8::Decode(text).chars)
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFEFF)) return true;
    return false;
}

class MainSceneLocalizationTest : public localization_test::MainSceneFixture {
protected:
    void SetUp() override { LoadMainScene(); }

    // Every label of the scene, shown or hidden, with its text now.
    std::map<std::string, std::string> Shown() const {
        // Keyed by object name, so where several labels share a name the last one visited stands
        // for them.
        std::map<std::string, std::string> shown;
        for (GameObject* object : Runtime::Current().Objects())
            if (auto* label = object->GetComponent<TextGraphic>()) shown[object->name()] = label->text;
        return shown;
    }
};

TEST_F(MainSceneLocalizationTest, EveryAuthoredTextFollowsTheLocaleAtOnce) {
    std::map<std::string, std::string> english = Shown();
    int texts = 0;
    // No frame runs after the switch: the texts have to change within Switch itself.
    manager->Switch("ar");
    for (const auto& [name, text] : Shown()) {
        // Indexing inserts an empty entry for a name missing from the first snapshot, so a label
        // that appeared since would show up as a difference in the comparison with english below.
        if (english[name].empty()) continue;  // set by the game: numbers, the promotion, errors
        ++texts;
        EXPECT_TRUE(HasArabic(text)) << name << " shows " << text;
    }
    // Keeps the loop from passing because nearly every label was skipped as empty.
    EXPECT_GE(texts, 15);
    manager->Switch("fr");
    for (const auto& [name, text] : Shown()) EXPECT_FALSE(HasArabic(text)) << name << " shows " << text;
    EXPECT_EQ(Shown()["Language Name"], "Français");
    manager->Switch("en");
    // Returning to English must restore each label exactly, including those that were empty.
    EXPECT_EQ(Shown(), english);
    // Loading the scene cleared the log, so only the switches made here can have reported a
    // missing entry.
    EXPECT_FALSE(log.Contains("Missing")) << "every text has an entry for every language";
}

TEST_F(MainSceneLocalizationTest, TheFlagButtonCyclesTheLanguagesAndTheChoiceIsKept) {
    auto* button = GameObject::Find("Language Button")->GetComponent<Button>();
    auto* flag = GameObject::Find("Language Flag")->GetComponent<Image>();
    std::vector<std::string> seen;
    std::set<const void*> flags;
    for (int tap = 0; tap < 3; ++tap) {
        button->onClick.Invoke();
        seen.push_back(manager->GetLocal());
        // Sprites are told apart by address, so three entries mean that each language showed a
        // different one.
        flags.insert(flag->sprite.get());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ar", "fr", "en"}));
    EXPECT_EQ(flags.size(), 3u);
    // The third tap came back to English, where the cycle began. A fourth leaves Arabic chosen, so
    // a choice lost over the restart could not pass for a kept one.
    button->onClick.Invoke();
    Restart();
    EXPECT_EQ(manager->GetLocal(), "ar");
}

TEST_F(MainSceneLocalizationTest, TheGameServicesRowsFollowTheLanguage) {
    for (const char* local : {"ar", "fr", "en"}) {
        manager->Switch(local);
        for (const char* name : {"Your best", "Achievements"}) {
            auto* panel = FindEvenHidden(name)->GetComponent<gameservices::GameServicesPanel>();
            panel->Open();
            Frame();
            int rows = 0;
            // A row is a direct child of the panel's content with a child called "Title".
            // Comparing the grandparent leaves out the scene's other object of that name, and the
            // activity check leaves out rows that are not showing.
            for (GameObject* object : Runtime::Current().Objects())
                if (object->name() == "Title" && object->activeInHierarchy() && object->parent()->parent() == &panel->content->gameObject()) {
                    auto* label = object->GetComponent<TextGraphic>();
                    // Checked both ways: Arabic letters must be there in Arabic and must be gone
                    // in the other two languages.
                    EXPECT_EQ(HasArabic(label->text), std::string(local) == "ar") << name << ": " << label->text;
                    ++rows;
                }
            EXPECT_GE(rows, 3) << name;
            // Closed again so that the next language is tested on a fresh opening.
            panel->Close();
            Frame();
        }
    }
}

// Arabic keeps its marks on the shaped button labels and counts "times" in the plural up to
// ten; French says "tu" throughout and keeps ? ! : ; on the line of the word before them.
TEST_F(MainSceneLocalizationTest, TheTextsKeepTheirMarksTheirNumberAndTheirTypography) {
    manager->Switch("ar");
    for (const char* name : {"rateButtonLabel", "updateButtonLabel"}) {
        GameObject* object = FindEvenHidden(name);
        ASSERT_NE(object, nullptr) << name;
        std::vector<char32_t> chars = Utf8::Decode(object->GetComponent<TextGraphic>()->text).chars;
        // Shaping may merge the mark with its neighbours, so its other forms count too: 0651 is
        // the shadda itself, FC5E to FC63 are ligatures of it with a second mark, and FE7C and
        // FE7D are its presentation forms.
        bool shadda = std::any_of(chars.begin(), chars.end(), [](char32_t c) {
            return c == 0x0651 || (c >= 0xFC5E && c <= 0xFC63) || c == 0xFE7C || c == 0xFE7D;
        });
        EXPECT_TRUE(shadda) << name << " lost its shadda";
    }
    auto* achievements = FindEvenHidden("Achievements")->GetComponent<gameservices::GameServicesPanel>();
    // The panel's table is asked directly by the English text, so these counts need not be on a
    // visible row.
    EXPECT_EQ(Translate(achievements->translations, "ar", "Laughed 5 times"), "ضحكت 5 مرات");
    EXPECT_EQ(Translate(achievements->translations, "ar", "Laughed 50 times"), "ضحكت 50 مرة");

    manager->Switch("fr");
    for (const auto& [name, text] : Shown()) {
        for (const char* formal : {"Vos ", "vos ", "vous", "Vous", "votre", "Votre"})
            EXPECT_EQ(text.find(formal), std::string::npos) << name << ": " << text;
        // These contain an ordinary space, at which a line may break. A no-break space has other
        // bytes in UTF-8 and is not matched, which is why the title checked below passes.
        for (const char* orphan : {" ?", " !", " :", " ;"})
            EXPECT_EQ(text.find(orphan), std::string::npos) << name << ": " << text;
    }
    EXPECT_EQ(Shown()["Rate Title"], "Tu aimes Snortlock\u00a0?");
}

// The note after a share (or a page that would not open) speaks the player's language.
TEST_F(MainSceneLocalizationTest, TheShareNoteFollowsTheLanguage) {
    manager->Switch("ar");
    // Raising the event by hand shows the note without a real share. No frame follows, so the
    // handler has to show the toast and set its text itself.
    ShareSheet::OnShared.Raise(ShareContent{});
    GameObject* toast = FindEvenHidden("Share Toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->activeSelf());
    auto* label = toast->GetComponentInChildren<RtlTextLabel>();
    ASSERT_NE(label, nullptr) << "Arabic arrives shaped";
    EXPECT_TRUE(HasArabic(label->text)) << label->text;
    manager->Switch("fr");
    // The toast is still up from the first share; the same label must take the new text.
    ShareSheet::OnShared.Raise(ShareContent{});
    EXPECT_EQ(label->text, "Enregistré dans la boîte de partage.");
}

// Arabic text on the right-to-left labels aligned to a side is mirrored; its font is Arabic.
TEST_F(MainSceneLocalizationTest, ArabicMirrorsTheTitleAndDrawsWithTheArabicFont) {
    auto* title = GameObject::Find("Title")->GetComponent<RtlTextLabel>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->alignment, TextAnchor::MiddleLeft);
    manager->Switch("ar");
    EXPECT_EQ(title->alignment, TextAnchor::MiddleRight);
    ASSERT_NE(title->font, nullptr);
    EXPECT_NE(title->font->Name().find("NotoNaskhArabic"), std::string::npos);
    // Leaving Arabic has to bring back the authored side, or the title would stay on the right in
    // French.
    manager->Switch("fr");
    EXPECT_EQ(title->alignment, TextAnchor::MiddleLeft);
}

}  // namespace
