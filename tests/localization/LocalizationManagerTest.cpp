/*
 * Exercises the manager that stores the current locale code, announces changes through a static
 * event and looks texts up in a data set. The tests drive it through Switch, GetLocal and GetText
 * and watch three outlets: the event, the preference store and the log. Since one manager is
 * current at a time, tests that need another must first destroy the old one or expect the newcomer
 * to go.
 */
#include "kit/Localization/Scripts/LocalizationManager.h"

#include <gtest/gtest.h>

#include "tests/localization/LocalizationFixture.h"

using namespace engine;
using Tessarin::Localization::LocalizationManager;
using Tessarin::Localization::LocalizedTextDataSet;

namespace {

class LocalizationManagerTest : public localization_test::LocalizationFixture {
protected:
    // Holds one entry per announcement in the order heard, so repeats and missing calls both show.
    std::vector<std::string> announced;
    void Listen() {
        // The callback captures this, so it must not be called once the test object is gone; the
        // base destructor clears the event.
        LocalizationManager::OnLocalizaionChanged.Subscribe([this](const std::string& local) { announced.push_back(local); });
    }
};

TEST_F(LocalizationManagerTest, AFirstRunReadsTheDefaultAndTheFirstFrameAnnouncesIt) {
    auto* manager = MakeManager();
    Listen();
    EXPECT_EQ(LocalizationManager::Instance(), manager);
    EXPECT_EQ(manager->GetLocal(), "en");
    // With nothing stored the two getters differ: StoredLocal gives the empty string, GetLocal the
    // default.
    EXPECT_EQ(LocalizationManager::StoredLocal(), "");
    EXPECT_TRUE(announced.empty());
    Frame();
    Frame();
    // Two frames ran and one entry is expected, so the announcement belongs to the first frame and
    // is not repeated.
    EXPECT_EQ(announced, std::vector<std::string>{"en"});
}

TEST_F(LocalizationManagerTest, ASwitchIsStoredAtOnceAnnouncedEveryTimeAndKeptAcrossARestart) {
    auto* manager = MakeManager();
    Listen();
    manager->Switch("ar");
    manager->Switch("ar");
    EXPECT_EQ(announced, (std::vector<std::string>{"ar", "ar"}));
    // No frame has run since the switch, so the code can be in the reopened store only if Switch
    // itself saved it.
    Restart();
    EXPECT_EQ(manager->GetLocal(), "ar");
    EXPECT_EQ(LocalizationManager::StoredLocal(), "ar");
    manager->Switch("");  // no list of valid codes: anything is stored
    // A stored empty code is not the same as no code: GetLocal gives the empty string here but
    // "en" on a first run.
    EXPECT_EQ(manager->GetLocal(), "");
}

TEST_F(LocalizationManagerTest, TheFirstManagerStaysAcrossScenesAndALaterOneRemovesItsObject) {
    WriteAsset("scenes/Second.scene.json",
               R"js({"objects": [{"name": "Second", "components": [{"type": "LocalizationManager", "fields": {"defaultLocal": "fr"}}]}]})js");
    auto* first = MakeManager("First");
    Frame();
    SceneManager::LoadScene("Second");
    // Two frames leave time for the scene to load and for the later manager's object to be
    // removed.
    Frame();
    Frame();
    EXPECT_EQ(LocalizationManager::Instance(), first);
    // First is not part of the new scene, yet it is still found, so the manager's object outlasts
    // the scene change.
    EXPECT_NE(GameObject::Find("First"), nullptr);
    EXPECT_EQ(GameObject::Find("Second"), nullptr);
}

TEST_F(LocalizationManagerTest, LocaleCodesMatchIgnoringLetterCaseOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // C3 84 and C3 A4 are Ä and ä in UTF-8. They count as different, so letter case is ignored for
    // ASCII but not for this pair. A trailing space or an extra letter also breaks the match.
    for (const Case& c : {Case{"en", "EN", true}, Case{"pt-BR", "PT-br", true}, Case{"", "", true}, Case{"en", "en ", false},
                          Case{"ar", "ara", false}, Case{"\xC3\x84", "\xC3\xA4", false}})
        EXPECT_EQ(LocalizationManager::SameLocal(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST_F(LocalizationManagerTest, GetTextWithoutADataSetIsNone) {
    EXPECT_EQ(MakeManager()->GetText("title", true), std::nullopt);
}

// The data set's lookup with its logs, for one entry whose default text is written "EN".
TEST_F(LocalizationManagerTest, DataSetLookupsFallBackToTheDefaultAndSayWhy) {
    WriteAsset("texts/Main.texts.json", R"js({"localizedTexts": [
        {"key": "Title", "locals": [{"key": "EN", "text": "Snortlock"}, {"key": "ar", "text": "سنورتلوك"}, {"key": "fr", "text": ""}]},
        {"key": "only_ar", "locals": [{"key": "ar", "text": "فقط"}]}]})js");
    WriteAsset("scenes/Texts.scene.json", R"js({"objects": [{"name": "Manager", "components": [{"type": "LocalizationManager",
        "fields": {"defaultLocalizedTextDataSet": "texts/Main.texts.json"}}]}]})js");
    // The manager comes from the scene here, not from MakeManager, because loading the scene fills
    // its data set field from the file path.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Texts"));
    LocalizationManager* manager = LocalizationManager::Instance();
    ASSERT_NE(manager, nullptr);

    // The log repeats the key as the caller typed it: the entry is Title, but the rows below ask
    // for title.
    const char* missingDe = "Localized Text: title -> Missing text for local: de";
    const char* fallback = "Localized Text: title  -> Fallback to default local: en";
    struct Case {
        const char* local;
        const char* key;
        bool fallbackToDefault;
        std::optional<std::string> text;
        std::vector<std::string> logged;
    };
    // The last row shows the full chain. only_ar has no text for de, which is logged, then en is
    // tried and logged, and en is missing too, so there is no result. An unknown key such as
    // nothing is not logged at all.
    const Case cases[] = {
        {"en", "Title", true, "Snortlock", {}},
        {"AR", "title", true, "سنورتلوك", {}},
        {"fr", "Title", true, "", {}},  // an empty text is a text
        {"de", "title", true, "Snortlock", {missingDe, fallback}},
        {"de", "title", false, std::nullopt, {missingDe}},
        {"de", "nothing", true, std::nullopt, {}},
        {"de", "only_ar", true, std::nullopt,
         {"Localized Text: only_ar -> Missing text for local: de", "Localized Text: only_ar  -> Fallback to default local: en",
          "Localized Text: only_ar -> Missing text for local: en"}},
    };
    for (const Case& c : cases) {
        manager->Switch(c.local);
        // Cleared after the switch so that the captured lines come from GetText alone.
        log.Clear();
        EXPECT_EQ(manager->GetText(c.key, c.fallbackToDefault), c.text) << c.local << " " << c.key;
        std::vector<std::string> lines;
        for (const auto& line : log.Lines()) lines.push_back(line.text);
        EXPECT_EQ(lines, c.logged) << c.local << " " << c.key;
    }
}

TEST_F(LocalizationManagerTest, OneDataSetFileIsOneRecordForEveryReferenceAndNoPathLeavesTheAssets) {
    WriteAsset("texts/Shared.texts.json", R"js({"localizedTexts": [{"key": "a", "locals": [{"key": "en", "text": "A"}]}]})js");
    WriteAsset("scenes/One.scene.json", R"js({"objects": [{"name": "One", "components": [{"type": "LocalizationManager",
        "fields": {"defaultLocalizedTextDataSet": "texts/Shared.texts.json"}}]}]})js");
    WriteAsset("scenes/Other.scene.json", R"js({"objects": [{"name": "Other", "components": [{"type": "LocalizationManager",
        "fields": {"defaultLocalizedTextDataSet": {"asset": "texts/Shared.texts.json"}}}]}]})js");
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    auto first = LocalizationManager::Instance()->defaultLocalizedTextDataSet;
    ASSERT_NE(first, nullptr);
    // The first manager must be gone before the next scene loads, or the new one would remove its
    // own object. The frame lets the destruction finish.
    Destroy(GameObject::Find("One"));
    Frame();
    ASSERT_TRUE(SceneManager::LoadSceneNow("Other"));
    // The second scene names the file through an object with an asset member, the first through a
    // plain string, and both must lead to the same record.
    EXPECT_EQ(LocalizationManager::Instance()->defaultLocalizedTextDataSet, first);

    WriteAsset("scenes/Escape.scene.json", R"js({"objects": [{"name": "Bad", "components": [{"type": "LocalizationManager",
        "fields": {"defaultLocalizedTextDataSet": "../prefs.db"}}]}]})js");
    // The path climbs out of the assets folder to the preference file beside it. The whole load is
    // refused instead of leaving the field unset.
    EXPECT_FALSE(SceneManager::LoadSceneNow("Escape"));
}

}  // namespace
