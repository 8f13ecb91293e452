// The main scene's sound settings as a player uses them: the gear opens the panel, its switch
// and slider change and store the settings, Escape closes it, and the next launch shows and
// plays what was chosen.
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Slider.h"
#include "kit/Sound Management/Scripts/SoundManager.h"
#include "tests/localization/MainSceneFixture.h"

using namespace engine;
using Tessarin::SoundManagment::SoundManager;

namespace {

class MainSceneSound : public localization_test::MainSceneFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(AudioDevice::OpenLoopback(48000)); }
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        LoadMainScene();
    }

    // A start of the game: the store read afresh and the scene loaded anew.
    void Launch() {
        Restart();
        LoadMainScene();
    }

    static void Tap(const std::string& name) {
        GameObject* object = FindEvenHidden(name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<Button>()->onClick.Invoke();
    }
    static bool Shown(const std::string& name) {
        GameObject* object = FindEvenHidden(name);
        return object && object->activeSelf();
    }
    static Slider& VolumeSlider(const std::string& kind) {
        return *FindEvenHidden("settings" + kind + "Volume")->GetComponent<Slider>();
    }
};

TEST_F(MainSceneSound, TheGearOpensTheSettingsWhoseChoicesAreStoredAndShownAtTheNextLaunch) {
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
    EXPECT_EQ(PlayerPrefs::GetInt("PLAYERPREFS_MUSICSTATE", 1), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("PLAYERPREFS_SFXVOLUME", 1), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("PLAYERPREFS_MUSICVOLUME", 1), 0.5f);

    Frame();
    ASSERT_TRUE(KeyShortcut::Press("Escape"));
    EXPECT_FALSE(Shown("Sound Settings"));

    Launch();
    EXPECT_FALSE(SoundManager::Instance()->GetMusicState());
    Tap("settingsButton");
    Frame();
    EXPECT_TRUE(Shown("settingsMusicSwitchOff"));
    EXPECT_FALSE(Shown("settingsEffectsSwitchOff"));
    EXPECT_TRUE(Shown("settingsEffectsVolumeOff"));
    EXPECT_EQ(VolumeSlider("Music").value(), 0.5f);
    EXPECT_EQ(VolumeSlider("Effects").value(), 0.0f);
}

}  // namespace
