/*
 * Checks the start-up scene's parts one by one and then together: the logo scale chosen from the
 * screen's shape, the version label, the switch that silences the log, and the change to the main
 * scene. Screen size and log state are global, so tests that change them put them back for those
 * that follow. The last test loads the real splash scene with a small stand-alone main scene
 * behind it and follows the change from one to the other.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/Transform.h"
#include "studio/Logo/Scripts/DisableLogs.h"
#include "studio/Logo/Scripts/GameVersionManager.h"
#include "studio/Logo/Scripts/LogoSplashManager.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "tests/studio/StudioFixture.h"

using namespace engine;
using com::Brackenlow::Logo::DisableLogs;
using com::Brackenlow::Logo::GameVersionManager;
using com::Brackenlow::Logo::LogoSplashManager;
using Tarn::Shared::Config;
using Tarn::Shared::GameConfigManager;

namespace {

class LogoTest : public studio_test::StudioFixture {
protected:
    ~LogoTest() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }

    // A logo whose manager is created once its fields are authored, as a scene does it.
    Transform* Logo() {
        GameObject* logo = GameObject::Create("Logo");
        // While the object is inactive the added manager does not start, which leaves time to set
        // both scales. Activating it first would make it choose from scales not yet filled in.
        logo->SetActive(false);
        auto* manager = logo->AddComponent<LogoSplashManager>();
        manager->scalePortrait = {1.2f, 1.2f, 1};
        manager->scaleLandscape = {0.5f, 0.5f, 1};
        logo->SetActive(true);
        return logo->GetComponent<Transform>();
    }
    void Identity(Config config) {
        GameObject::Create("GameConfig")->AddComponent<GameConfigManager>()->android =
            std::make_shared<Config>(std::move(config));
    }
    std::string VersionLabel() {
        auto* label = GameObject::Create("Version")->AddComponent<GameVersionManager>()->GetComponent<TextGraphic>();
        // A few frames pass so the manager can write its text. A missing label gives readable text
        // in the failure message instead of a crash.
        Run(0.05);
        return label ? label->text : "(no label)";
    }
};

TEST_F(LogoTest, TheLogoTakesTheScaleOfTheScreensOrientationOnce) {
    // The square screen of 1000 x 1000 expects the landscape scale: portrait requires the height
    // to be greater than the width.
    struct Case {
        int width, height;
        Vector3 scale;
    } cases[] = {{1080, 1920, {1.2f, 1.2f, 1}}, {1920, 1080, {0.5f, 0.5f, 1}}, {1000, 1000, {0.5f, 0.5f, 1}}};
    for (const auto& c : cases) {
        Screen::SetSize(c.width, c.height);
        Transform* logo = Logo();
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->localScale, c.scale) << c.width << " x " << c.height;
        // Width and height are swapped, and the extra 1 turns the square into 1000 x 1001, which
        // is portrait. So the orientation really changes in all three cases.
        Screen::SetSize(c.height, c.width + 1);
        Run(0.05);
        EXPECT_EQ(logo->localScale, c.scale) << "a later rotation changes nothing";
    }
}

TEST_F(LogoTest, TheVersionLabelShowsTheRunningIdentity) {
    Identity(Config("com.brackenlowgames.snortlock", "1.2.0", 17, "", ""));
    EXPECT_EQ(VersionLabel(), "Ver. 1.2.0 B17");
}

TEST_F(LogoTest, TheDefaultIdentityReadsVer100B1) {
    Identity(Config());
    EXPECT_EQ(VersionLabel(), "Ver. 1.0.0 B1");
}

TEST_F(LogoTest, DisableLogsSilencesTheLogForTheRestOfTheRun) {
    GameObject::Create("Logs")->AddComponent<DisableLogs>();
    EXPECT_TRUE(Log::Enabled()) << "not before its first frame";
    Run(0.05);
    EXPECT_FALSE(Log::Enabled());
    Log::Info("CrossPromotionManager -> Caching Videos");
    EXPECT_FALSE(log.Contains("Caching Videos"));
    // The switch holds for the whole process, so it is turned back on here for the tests that run
    // afterwards.
    Log::SetEnabled(true);
}

TEST_F(LogoTest, TheSplashSceneShowsTheVersionThenLoadsTheMainSceneWithTheLogOn) {
    const char* folder = std::getenv("SNORTLOCK_ASSETS_DIR");
    ASSERT_NE(folder, nullptr);
    std::filesystem::path assets = folder;
    Assets::SetRoot(assets.string());
    std::filesystem::path scenes = root / "scenes";
    std::filesystem::create_directories(scenes);
    // The splash scene is copied beside a main scene holding one marker object. Scene names are
    // looked up in this folder, so the splash leads to the marker and not to the full game.
    std::filesystem::copy_file(assets / "scenes" / "Splash.scene.json", scenes / "Splash.scene.json");
    studio_test::WriteFile(scenes / "Main.scene.json", R"({"objects": [{"name": "Main Marker"}]})");
    SceneManager::SetSceneFolder(scenes.string());
    Screen::SetSize(1080, 1920);

    ASSERT_TRUE(SceneManager::LoadSceneNow("Splash"));
    // Long enough for the label to be filled in, yet short of the moment the splash hands over, as
    // the absent marker confirms.
    Run(0.1);
    auto* label = GameObject::Find("Version")->GetComponent<Text>();
    EXPECT_EQ(label->text, "Ver. 1.0.0 B1");
    EXPECT_EQ(GameObject::Find("Main Marker"), nullptr);
    Run(2);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Main");
    EXPECT_NE(GameObject::Find("Main Marker"), nullptr);
    EXPECT_EQ(GameObject::Find("Logo"), nullptr);
    // The logo went away with its scene, but the config manager came from the same scene and must
    // remain, since later code asks it for the game's identifier.
    ASSERT_NE(GameConfigManager::Instance(), nullptr) << "the identity outlives the splash";
    EXPECT_EQ(GameConfigManager::Instance()->Current().Identifier(), "com.brackenlowgames.snortlock");
    EXPECT_TRUE(Log::Enabled()) << "the default splash keeps the log for bug reports";
}

}  // namespace
