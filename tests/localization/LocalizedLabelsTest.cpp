/*
 * Covers the label components of the Arabic and right-to-left kits, which listen to the same
 * manager as the plain ones but differ in their rules. The two switch buttons find the next locale
 * in different ways, one by the current code and the other by the text on show. Further tests
 * cover text by key, per-locale styles and typed input. Objects again start inactive and are
 * activated once their components are filled in.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RtlTextLabel.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAssets.h"
#include "kit/Arabic Localization/Scripts/LocalizationSwitcherButton.h"
#include "kit/Arabic Localization/Scripts/LocalizedText.h"
#include "kit/Arabic Support/Scripts/ArabicFixer.h"
#include "kit/RTLTMPro Localization/Demos/Scripts/Localizer.h"
#include "kit/RTLTMPro Localization/Scripts/LocalizationSwitcherButton.h"
#include "kit/RTLTMPro Localization/Scripts/LocalizedStyle.h"
#include "kit/RTLTMPro Localization/Scripts/LocalizedText.h"
#include "kit/RTLTMPro Localization/Scripts/LocalizedTextByKey.h"
#include "kit/RTLTMPro Localization/Scripts/RTLTMPInputField.h"
#include "tests/localization/LocalizationFixture.h"

using namespace engine;
using Tessarin::ArabicSupport::ArabicFixer;
using Tessarin::ArabicSupport::ArabicTextUGUI;
namespace Arabic = Tessarin::ArabicLocalization;
namespace Rtl = Tessarin::RTLTMProLocalization;

namespace {

class LocalizedLabelsTest : public localization_test::LocalizationFixture {
protected:
    LocalizedLabelsTest() { manager = MakeManager(); }

    // An inactive object, so components can be given their fields before Awake.
    GameObject* Object(const std::string& name) {
        auto* object = GameObject::Create(name);
        object->SetActive(false);
        return object;
    }

    Tessarin::Localization::LocalizationManager* manager;
};

// The order matters, because both switch buttons step through the list in it and wrap from the
// last entry to the first.
const std::vector<std::pair<std::string, std::string>> Languages = {{"en", "English"}, {"ar", "العربية"}, {"fr", "Français"}};

TEST_F(LocalizedLabelsTest, TheRightToLeftSwitchButtonGoesToTheNextListedLocale) {
    auto* object = Object("Language");
    object->AddComponent<RtlTextLabel>();
    object->AddComponent<Button>();
    auto* texts = object->AddComponent<Rtl::LocalizedText>();
    for (const auto& [key, text] : Languages) texts->locals.emplace_back(key, text);
    auto* button = object->AddComponent<Rtl::LocalizationSwitcherButton>();
    button->localizedText = texts;
    object->SetActive(true);
    struct Case {
        const char* current;
        const char* next;
    };
    // ar is second, so the next is fr; fr is last, so the button wraps to en. AR finds no entry
    // because this search respects letter case, and like the unlisted de it ends in an empty code.
    for (const Case& c : {Case{"ar", "fr"}, Case{"fr", "en"}, Case{"en", "ar"}, Case{"AR", ""}, Case{"de", ""}}) {
        manager->Switch(c.current);
        object->GetComponent<Button>()->onClick.Invoke();
        EXPECT_EQ(manager->GetLocal(), c.next) << c.current;
    }
}

TEST_F(LocalizedLabelsTest, TheArabicSwitchButtonGoesToTheLocaleAfterTheTextItShows) {
    auto* object = Object("Language");
    object->AddComponent<Text>();
    object->AddComponent<Button>();
    auto* arabic = object->AddComponent<ArabicTextUGUI>();
    auto* texts = object->AddComponent<Arabic::LocalizedText>();
    for (const auto& [key, text] : Languages) texts->locals.push_back({key, text});
    auto* button = object->AddComponent<Arabic::LocalizationSwitcherButton>();
    button->arabicTextUGUI = arabic;
    button->localizedText = texts;
    object->SetActive(true);
    manager->Switch("ar");
    // ArabicTextUGUI gives back the text as it was set, while the Text component on the same
    // object holds the form made by ArabicFixer.
    EXPECT_EQ(arabic->Text(), "العربية");
    EXPECT_EQ(object->GetComponent<Text>()->text, ArabicFixer::Fix("العربية", false, false));
    // The place in the list is found from the shown text: the Arabic name is second, so the click
    // leads to fr. Français is last, so the next click wraps to en.
    object->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(manager->GetLocal(), "fr");
    EXPECT_EQ(arabic->Text(), "Français");
    object->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(manager->GetLocal(), "en");

    // No entry has this text, so the button has no place to step from and switches to an empty
    // code.
    arabic->SetText("Something else");
    object->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(manager->GetLocal(), "");
}

TEST_F(LocalizedLabelsTest, TheArabicTextFallsBackWithTheMessagesOfPlainText) {
    auto* object = Object("Title");
    object->AddComponent<Text>();
    auto* arabic = object->AddComponent<ArabicTextUGUI>();
    object->AddComponent<Arabic::LocalizedText>()->locals = {{"en", "Title"}, {"ar", "عنوان"}};
    object->SetActive(true);
    Frame();
    EXPECT_EQ(arabic->Text(), "Title");
    // Nothing is stored, so the first frame looks up an empty code and the message ends after the
    // colon and a space.
    EXPECT_EQ(log.Count("Localized Text: Title -> Missing text for local: "), 1);
    EXPECT_EQ(log.Count("Localized Text: Title  -> Fallback to default local: en"), 1);
    manager->Switch("AR");
    // The entry is written ar, so this search ignores letter case, unlike the one in the
    // right-to-left switch button.
    EXPECT_EQ(arabic->Text(), "عنوان");
}

TEST_F(LocalizedLabelsTest, TheRightToLeftTextFallsBackSilentlyAndFindsALabelAddedLater) {
    auto* object = Object("Title");
    auto* texts = object->AddComponent<Rtl::LocalizedText>();
    texts->locals = {{"en", "Title"}, {"ar", "عنوان"}};
    object->SetActive(true);
    // The object has no label yet, and the switch must get through without one.
    manager->Switch("ar");
    // Added after the component woke. The second switch fills it although the locale is the same,
    // so the label is looked for again after Awake.
    auto* label = object->AddComponent<RtlTextLabel>();
    manager->Switch("ar");
    EXPECT_EQ(label->text, "عنوان");
    manager->Switch("de");
    EXPECT_EQ(label->text, "Title");
    // With the fallback off, es finds no entry and the label keeps Title from the switch before.
    texts->fallbackToDefault = false;
    manager->Switch("es");
    EXPECT_EQ(label->text, "Title");
    // Checked over the whole test: neither the missing label nor the fallback for de has logged a
    // line.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LocalizedLabelsTest, TextByKeyFollowsChangesWhileDisabledUntilDestroyed) {
    WriteAsset("texts/Main.texts.json", R"js({"localizedTexts": [
        {"key": "share_title", "locals": [{"key": "en", "text": "Share"}, {"key": "ar", "text": "مشاركة"}]}]})js");
    WriteAsset("scenes/Keys.scene.json", R"js({"objects": [{"name": "Manager", "components": [{"type": "LocalizationManager",
        "fields": {"defaultLocalizedTextDataSet": "texts/Main.texts.json"}}]},
        {"name": "Label", "components": [{"type": "RtlTextLabel"}, {"type": "LocalizedTextByKey", "fields": {"key": "share_title"}}]}]})js");
    // The fixture's manager must go first. Otherwise the scene's manager, which carries the data
    // set, would be the later one and remove its own object.
    Destroy(&manager->gameObject());
    Frame();
    ASSERT_TRUE(SceneManager::LoadSceneNow("Keys"));
    Frame();
    auto* label = GameObject::Find("Label")->GetComponent<RtlTextLabel>();
    EXPECT_EQ(label->text, "Share");
    auto* byKey = label->GetComponent<Rtl::LocalizedTextByKey>();
    // Disabling does not stop this component from following the locale, unlike the plain
    // LocalizedText, which misses changes while disabled.
    byKey->SetEnabled(false);
    // The member manager points to the destroyed object by now, so the scene's manager is fetched
    // afresh.
    auto* live = Tessarin::Localization::LocalizationManager::Instance();
    live->Switch("ar");
    EXPECT_EQ(label->text, "مشاركة");
    // Counted while the component is alive. The count must drop by exactly one after the frame
    // that completes the destruction, which shows that it unsubscribed.
    std::size_t listeners = Tessarin::Localization::LocalizationManager::OnLocalizaionChanged.Count();
    Destroy(byKey);
    Frame();
    EXPECT_EQ(Tessarin::Localization::LocalizationManager::OnLocalizaionChanged.Count(), listeners - 1);
    live->Switch("en");
    // The label itself lives on and keeps its last text, as nothing updates it any more.
    EXPECT_EQ(label->text, "مشاركة");
}

TEST_F(LocalizedLabelsTest, AStyleAppliesItsOverridesAndEventsAndAnUnlistedLocaleChangesNothing) {
    auto* object = Object("Title");
    auto* label = object->AddComponent<RtlTextLabel>();
    auto* styles = object->AddComponent<Rtl::LocalizedStyle>();
    int arabicEvents = 0;
    styles->localStyles.resize(2);
    // A style's value takes effect only with its Override flag set. This entry sets alignment
    // alone, while the Arabic one also changes font style and font.
    styles->localStyles[0].local = "en";
    styles->localStyles[0].OverrideAlignment = true;
    styles->localStyles[0].alignment = TextAnchor::MiddleLeft;
    styles->localStyles[1].local = "ar";
    styles->localStyles[1].OverrideAlignment = true;
    styles->localStyles[1].alignment = TextAnchor::MiddleRight;
    styles->localStyles[1].OverrideFontStyle = true;
    styles->localStyles[1].fontStyle = FontStyle::Bold;
    styles->localStyles[1].OverrideFontMaterial = true;
    styles->localStyles[1].fontMaterial = UiAssets::ArabicFont();
    styles->localStyles[1].events.AddListener([&] { ++arabicEvents; });
    object->SetActive(true);
    Frame();
    // UpperRight is what the label has before a style touches it. No default locale is tried here,
    // or the en style would have set MiddleLeft.
    EXPECT_EQ(label->alignment, TextAnchor::UpperRight) << "nothing stored: no style matches";
    manager->Switch("AR");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleRight);
    EXPECT_EQ(label->fontStyle, FontStyle::Bold);
    // The style's fontMaterial ends up in the label's font.
    EXPECT_EQ(label->font, UiAssets::ArabicFont());
    EXPECT_EQ(arabicEvents, 1);
    manager->Switch("en");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleLeft);
    // Styles are written over the label without undoing the one before, so Bold from ar stays when
    // en changes the alignment.
    EXPECT_EQ(label->fontStyle, FontStyle::Bold) << "not overridden for en";
    manager->Switch("fr");
    EXPECT_EQ(label->alignment, TextAnchor::MiddleLeft);
}

TEST_F(LocalizedLabelsTest, TypedTextShowsInTheLabelAndTheDemoSwitchesToTheTypedCode) {
    auto* shown = GameObject::Create("Shown")->AddComponent<RtlTextLabel>();
    auto* object = Object("Input");
    auto* input = object->AddComponent<InputField>();
    // Two helpers share the input's object: this one copies typed text to the label, and the demo
    // component reads the field when Localize is called.
    object->AddComponent<Rtl::RTLTMPInputField>()->rTLTextMeshPro = shown;
    object->AddComponent<Rtl::Localizer>()->tMP_InputField = input;
    object->SetActive(true);
    input->SetText("ar");
    // The label follows SetText at once, without a frame.
    EXPECT_EQ(shown->text, "ar");
    object->GetComponent<Rtl::Localizer>()->Localize();
    EXPECT_EQ(manager->GetLocal(), "ar");
}

}  // namespace
