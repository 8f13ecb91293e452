/*
 * Follows a locale change from the manager to the components that react to it: text, image, audio
 * and event lists, plus the switcher and the flag database. The usual path is Switch, the static
 * event, then a search of the component's own entries, with the default locale tried when the
 * current one has none. Objects are built inactive, given their entries and then activated. Tests
 * check both what is shown and the exact log lines, because misses and fallbacks are reported
 * there.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/Flags/Scripts/FlagDataBase.h"
#include "kit/Localization/Scripts/LocalizationSwitcher.h"
#include "kit/Localization/Scripts/LocalizedAudio.h"
#include "kit/Localization/Scripts/LocalizedEvents.h"
#include "kit/Localization/Scripts/LocalizedImage.h"
#include "kit/Localization/Scripts/LocalizedText.h"
#include "tests/localization/LocalizationFixture.h"

using namespace engine;
using namespace Tessarin::Localization;
using Tessarin::Flags::FlagDataBase;

namespace {

// Reduces the log to its message texts in order, so one comparison covers content, order and
// count.
std::vector<std::string> Texts(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    return lines;
}

// Each call makes a separate sprite, so comparing pointers tells which entry was applied.
SpritePtr Sprite(const std::string& name) {
    return std::make_shared<const engine::Sprite>(engine::Sprite::FromTexture(Texture::Create(2, 2, name)));
}

class LocalizedComponentsTest : public localization_test::LocalizationFixture {
protected:
    // The base constructor has already opened the store, and the manager exists before a test adds
    // its first component.
    LocalizedComponentsTest() { manager = MakeManager(); }

    // A label with its localized text, created inactive so its entries are set before Awake.
    LocalizedText* Label(const std::string& name, std::vector<LocalizedText::Local> locals, bool fallbackToDefault = true) {
        auto* object = GameObject::Create(name);
        object->SetActive(false);
        // A marker text: if it is still shown later, no lookup has replaced it.
        object->AddComponent<Text>()->text = "authored";
        auto* localized = object->AddComponent<LocalizedText>();
        localized->locals = std::move(locals);
        localized->fallbackToDefault = fallbackToDefault;
        // Components wake here with their entries in place. Adding them to an active object would
        // wake them with empty lists.
        object->SetActive(true);
        return localized;
    }
    static std::string Shown(const LocalizedText* label) { return label->GetComponent<Text>()->text; }

    LocalizationManager* manager;
};

TEST_F(LocalizedComponentsTest, AFreshInstallAppliesTheEmptyLocaleOnTheFirstFrameAndFallsBack) {
    auto* label = Label("Title", {{"en", "Snortlock"}, {"ar", "سنورتلوك"}});
    EXPECT_EQ(Shown(label), "authored");
    Frame();
    EXPECT_EQ(Shown(label), "Snortlock");
    // Nothing is stored, so the text is looked up with an empty code and the first message ends
    // right after "local: ". The entry for en is then used.
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Localized Text: Title -> Missing text for local: ",
                                                     "Localized Text: Title  -> Fallback to default local: en"}));
}

TEST_F(LocalizedComponentsTest, TextLookupsTable) {
    struct Case {
        const char* local;
        bool fallbackToDefault;
        const char* shown;
        std::vector<std::string> logged;
    };
    // Traced for xx: no entry matches, so the miss is logged. With fallback on, a second line is
    // logged and the EN entry is shown; with fallback off, the text stays as it was.
    const Case cases[] = {
        {"en", true, "Play", {}},  // the entry is written "EN"
        {"AR", true, "العب", {}},
        {"fr", true, "", {}},  // an empty entry is an entry
        {"xx", true, "Play",
         {"Localized Text: Button -> Missing text for local: xx", "Localized Text: Button  -> Fallback to default local: en"}},
        {"xx", false, "before", {"Localized Text: Button -> Missing text for local: xx"}},
    };
    for (const Case& c : cases) {
        auto* label = Label("Button", {{"EN", "Play"}, {"ar", "العب"}, {"fr", ""}}, c.fallbackToDefault);
        // Lets the new label do its first update, whose text and messages are then overwritten and
        // cleared so that the row measures the switch alone.
        Frame();
        label->GetComponent<Text>()->text = "before";
        log.Clear();
        manager->Switch(c.local);
        EXPECT_EQ(Shown(label), c.shown) << c.local;
        EXPECT_EQ(Texts(log), c.logged) << c.local;
        // A label left alive would hear the next row's switch and add its own lines to the log.
        Destroy(&label->gameObject());
        Frame();
    }
}

TEST_F(LocalizedComponentsTest, AMissingDefaultLogsBothMissesAndKeepsTheText) {
    auto* label = Label("Only", {{"ar", "فقط"}});
    Frame();
    log.Clear();
    manager->Switch("de");
    EXPECT_EQ(Shown(label), "authored");
    // Both lookups fail, first for de and then for en, and the label is left untouched instead of
    // being blanked.
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Localized Text: Only -> Missing text for local: de",
                                                     "Localized Text: Only  -> Fallback to default local: en",
                                                     "Localized Text: Only -> Missing text for local: en"}));
}

TEST_F(LocalizedComponentsTest, ADisabledTextMissesChangesUntilTheNextOne) {
    auto* label = Label("Title", {{"en", "Title"}, {"ar", "عنوان"}, {"fr", "Titre"}});
    Frame();
    label->SetEnabled(false);
    manager->Switch("ar");
    EXPECT_EQ(Shown(label), "Title");
    label->SetEnabled(true);
    // Enabling does not read the current locale again. The label still shows the text from before
    // the switch to ar, and the switch to fr brings it up to date.
    EXPECT_EQ(Shown(label), "Title");
    manager->Switch("fr");
    EXPECT_EQ(Shown(label), "Titre");
}

TEST_F(LocalizedComponentsTest, AfterARestartEveryComponentShowsTheStoredLocale) {
    // The switch is made before the label exists, so the label can learn the code only from what
    // was stored.
    manager->Switch("ar");
    Restart();
    auto* label = Label("Title", {{"en", "Title"}, {"ar", "عنوان"}});
    Frame();
    EXPECT_EQ(Shown(label), "عنوان");
    // An empty log shows that ar matched directly, without a miss or a fallback.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LocalizedComponentsTest, AnImageEntryWithoutASpriteIsMissingAndTheDefaultSpriteShows) {
    SpritePtr english = Sprite("en"), arabic = Sprite("ar");
    auto* object = GameObject::Create("Flag");
    object->SetActive(false);
    auto* image = object->AddComponent<Image>();
    auto* localized = object->AddComponent<LocalizedImage>();
    // fr has an entry with a null sprite, which counts as missing. That differs from text, where
    // an empty string is applied as it is.
    localized->locals = {{"en", english}, {"fr", nullptr}, {"ar", arabic}};
    object->SetActive(true);
    manager->Switch("ar");
    // No frame has run since the switch, so the sprite was set during the Switch call itself.
    EXPECT_EQ(image->sprite, arabic);
    log.Clear();
    manager->Switch("fr");
    EXPECT_EQ(image->sprite, english);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Localized Image: Flag -> Missing sprite for local: fr",
                                                     "Localized Image: Flag  -> Fallback to default local: en"}));
}

TEST_F(LocalizedComponentsTest, AnAudioEntrySetsTheClipWithoutPlayingIt) {
    auto english = AudioClip::FromPcm("en", Pcm{1, 48000, std::vector<std::int16_t>(480)});
    auto arabic = AudioClip::FromPcm("ar", Pcm{1, 48000, std::vector<std::int16_t>(480)});
    auto* object = GameObject::Create("Voice");
    object->SetActive(false);
    auto* source = object->AddComponent<AudioSource>();
    auto* localized = object->AddComponent<LocalizedAudio>();
    localized->locals = {{"en", english}, {"ar", arabic}, {"fr", nullptr}};
    object->SetActive(true);
    manager->Switch("AR");
    EXPECT_EQ(source->clip(), arabic);
    // A new clip leaves the source stopped, so starting playback is a separate step.
    EXPECT_FALSE(source->isPlaying());
    log.Clear();
    manager->Switch("fr");
    EXPECT_EQ(source->clip(), english);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"Localized Audio: Voice -> Missing audio for local: fr",
                                                     "Localized Audio: Voice  -> Fallback to default local: en"}));
}

TEST_F(LocalizedComponentsTest, EventsRunForTheirLocaleOnlyAndFallBack) {
    std::vector<std::string> ran;
    auto* object = GameObject::Create("Layout");
    object->SetActive(false);
    auto* localized = object->AddComponent<LocalizedEvents>();
    // Both entries are created first and then filled in place, so the listeners are added to the
    // elements the component holds.
    localized->locals.resize(2);
    localized->locals[0].key = "en";
    localized->locals[0].events.AddListener([&] { ran.push_back("en"); });
    localized->locals[1].key = "ar";
    localized->locals[1].events.AddListener([&] { ran.push_back("ar"); });
    object->SetActive(true);
    // No frame has run yet, so the start-up announcement has not added an entry to ran.
    manager->Switch("ar");
    manager->Switch("es");
    // ar runs its own listener. es has no entry, so en's listener runs in its place, and the log
    // records the miss and the fallback once each.
    EXPECT_EQ(ran, (std::vector<std::string>{"ar", "en"}));
    EXPECT_EQ(log.Count("Localized Events: Layout -> Missing events for local: es"), 1);
    EXPECT_EQ(log.Count("Localized Events: Layout  -> Fallback to default local: en"), 1);
}

TEST_F(LocalizedComponentsTest, TheSwitcherSwitchesThroughTheManagerAndAnAuthoredButtonCanCallIt) {
    // The click is authored as data: the target is found by the object's id, then come the
    // component type, the method and the string it receives.
    WriteAsset("scenes/Switch.scene.json", R"js({"objects": [{"id": "flag", "name": "Flag", "components": [
        {"type": "RectTransform"}, {"type": "Image"}, {"type": "LocalizationSwitcher"},
        {"type": "Button", "fields": {"onClick": [{"target": "flag", "component": "LocalizationSwitcher", "method": "Switch", "argument": "ar"}]}}]}]})js");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Switch"));
    std::vector<std::string> announced;
    LocalizationManager::OnLocalizaionChanged.Subscribe([&](const std::string& local) { announced.push_back(local); });
    // The single entry expected below comes from this click, as no frame has run to make the
    // start-up announcement.
    GameObject::Find("Flag")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(manager->GetLocal(), "ar");
    EXPECT_EQ(announced, std::vector<std::string>{"ar"});
}

TEST_F(LocalizedComponentsTest, FlagsAreFoundByTheirAssetNameAndCountryNamesByTheCurrentLocale) {
    WriteAsset("texts/Countries.texts.json", R"js({"localizedTexts": [
        {"key": "SA", "locals": [{"key": "en", "text": "Saudi Arabia"}, {"key": "ar", "text": "السعودية"}]}]})js");
    nlohmann::json authored = nlohmann::json::parse(R"js({"flags": ["flags/GB.png", "flags/SA.png"],
        "countryNames": "texts/Countries.texts.json", "fallbackFlag": "flags/none.png"})js");
    FlagDataBase flags;
    LoadContext ctx;
    FieldCodec<FlagDataBase>::Read(authored, flags, ctx);
    ASSERT_EQ(flags.flags.size(), 2u);
    // The lookup key is the file name without folder and extension, so flags/SA.png answers to SA.
    // Unlike locale codes it respects letter case, and sa gets the fallback flag.
    EXPECT_EQ(flags.GetFlag("SA"), flags.flags[1].sprite);
    EXPECT_EQ(flags.GetFlag("sa"), flags.fallbackFlag);
    EXPECT_EQ(flags.GetFlag("FR"), flags.fallbackFlag);
    // Without this check the comparisons above could pass by matching one null with another.
    ASSERT_NE(flags.fallbackFlag, nullptr);
    manager->Switch("ar");
    EXPECT_EQ(flags.GetCountryName("SA"), "السعودية");
    manager->Switch("de");
    // SA has no name for de, so the English one is given. FR is not a key in the data set, so
    // there is no name at all.
    EXPECT_EQ(flags.GetCountryName("SA"), "Saudi Arabia");
    EXPECT_EQ(flags.GetCountryName("FR"), std::nullopt);
}

}  // namespace
