// The main scene's sound settings as a player uses them: the gear opens the panel, its switch
// and slider change and store the settings, Escape closes it, and the next launch shows and
// plays what was chosen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioDevice.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Slider.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "kit/Sound Management/Scripts/SoundManager.h"
#include "tests/game/TempFolder.h"
#include "tests/support/MainSceneWithoutServices.h"

using namespace engine;
using Tessarin::SoundManagment::SoundManager;

namespace {

// A test can call Launch() several times against the same folder, so a second launch finds what
// the first one stored.
class SoundSettingsScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(AudioDevice::OpenLoopback(48000)); }

    void SetUp() override {
        const char* source = std::getenv("SNORTLOCK_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::filesystem::path assets = std::filesystem::path(source) / "assets";
        // The scene is written to the temporary folder while its assets are still read from the
        // source tree, so both roots must be set before Launch() asks for "MainOnly" by name.
        snortlock_support::WriteMainSceneWithoutServices(assets, folder.path / "scenes", "MainOnly");
        Assets::SetRoot(assets.string());
        SceneManager::SetSceneFolder((folder.path / "scenes").string());
        Screen::SetSize(1080, 1920);
        Launch();
    }
    void TearDown() override {
        PlayerPrefs::Close();
        // The event is static, so a handler left on it would stay registered after this test's
        // runtime is destroyed.
        Tessarin::Localization::LocalizationManager::OnLocalizaionChanged.Clear();
    }

    // A start of the game: the store read afresh and the scene loaded anew.
    void Launch() {
        // An ASSERT in a helper ends only the helper: after a failure here, a test that called
        // Launch() itself runs on.
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(folder.Path("prefs.db")));
        ASSERT_TRUE(SceneManager::LoadSceneNow("MainOnly"));
        Frame();
    }
    void Frame() { runtime.Step(1.0 / 60.0); }

    static GameObject* FindEvenHidden(const std::string& name) {
        for (GameObject* object : Runtime::Current().Objects())
            if (object->name() == name) return object;
        return nullptr;
    }
    static void Tap(const std::string& name) {
        GameObject* object = FindEvenHidden(name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<Button>()->onClick.Invoke();
    }
    // False also means that no object has the name, so a misspelt name passes an EXPECT_FALSE.
    // Only the object's own flag counts: a mark can be shown while the panel around it is closed.
    static bool Shown(const std::string& name) {
        GameObject* object = FindEvenHidden(name);
        return object && object->activeSelf();
    }
    // "Music" looks up "settingsMusicVolume". Nothing checks the lookup, so the kind must name a
    // slider of the loaded scene.
    static Slider& VolumeSlider(const std::string& kind) {
        return *FindEvenHidden("settings" + kind + "Volume")->GetComponent<Slider>();
    }

    // Declared before the runtime and so destroyed after it: the folder outlasts the scene loaded
    // from it.
    TempFolder folder;
    Runtime runtime{{.virtualClock = true}};
};

TEST_F(SoundSettingsScene, TheGearOpensTheSettingsWhoseChoicesAreStoredAndShownAtTheNextLaunch) {
    EXPECT_FALSE(Shown("Sound Settings"));
    Tap("settingsButton");
    Frame();
    ASSERT_TRUE(Shown("Sound Settings"));
    // First run: both on, both sliders full, no off mark.
    for (const char* mark : {"settingsMusicSwitchOff", "settingsEffectsSwitchOff", "settingsMusicVolumeOff",
                             "settingsEffectsVolumeOff"})
        EXPECT_FALSE(Shown(mark)) << mark;
    EXPECT_EQ(VolumeSlider("Music").value(), 1.0f);
    EXPECT_EQ(VolumeSlider("Effects").value(), 1.0f);

    Tap("settingsMusicSwitch");
    VolumeSlider("Effects").SetValue(0);
    VolumeSlider("Music").SetValue(0.5f);
    EXPECT_TRUE(Shown("settingsMusicSwitchOff"));
    EXPECT_TRUE(Shown("settingsEffectsVolumeOff"));
    // The fallbacks differ from the expected values, so a key that was never stored fails the
    // test. 0 and 0.5 are exact as floats, which makes plain equality enough.
    EXPECT_EQ(PlayerPrefs::GetInt("PLAYERPREFS_MUSICSTATE", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("PLAYERPREFS_SFXVOLUME", 1), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("PLAYERPREFS_MUSICVOLUME", 1), 0.5f);

    Frame();
    ASSERT_TRUE(KeyShortcut::Press("Escape"));
    EXPECT_FALSE(Shown("Sound Settings"));

    Launch();
    // Asked before the panel is opened, so the state can't come from the panel's controls.
    EXPECT_FALSE(SoundManager::Instance()->GetMusicState());
    Tap("settingsButton");
    Frame();
    EXPECT_TRUE(Shown("settingsMusicSwitchOff"));
    // Volume 0 sets only the volume's off mark; the effects switch stays on.
    EXPECT_FALSE(Shown("settingsEffectsSwitchOff"));
    EXPECT_TRUE(Shown("settingsEffectsVolumeOff"));
    EXPECT_EQ(VolumeSlider("Music").value(), 0.5f);
    EXPECT_EQ(VolumeSlider("Effects").value(), 0.0f);
}

}  // namespace
