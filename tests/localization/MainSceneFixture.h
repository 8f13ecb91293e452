#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "tests/localization/LocalizationFixture.h"
#include "tests/support/MainSceneWithoutServices.h"

namespace localization_test {

// The game's main scene without its services, on a screen of the size a test sets first,
// after the player has opened and closed the game-services panels once.
class MainSceneFixture : public LocalizationFixture {
protected:
    void LoadMainScene() {
        const char* root = std::getenv("SNORTLOCK_ASSETS_DIR");
        ASSERT_NE(root, nullptr);
        std::filesystem::path assets = root;
        snortlock_support::WriteMainSceneWithoutServices(assets, folder.path / "scenes", "MainOnly");
        engine::Assets::SetRoot(assets.string());
        engine::SceneManager::SetSceneFolder((folder.path / "scenes").string());
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainOnly"));
        Frame();
        // The player has opened and closed the game-services panels and the sound settings once.
        for (const char* name : {"Your best", "Achievements", "Sound Settings"}) {
            engine::GameObject* panel = FindEvenHidden(name);
            ASSERT_NE(panel, nullptr) << name;
            panel->SetActive(true);
            Frame();
            panel->SetActive(false);
        }
        log.Clear();  // a fresh install has no stored locale: each text reports it and falls back
        manager = Tessarin::Localization::LocalizationManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    static engine::GameObject* FindEvenHidden(const std::string& name) {
        for (engine::GameObject* object : engine::Runtime::Current().Objects())
            if (object->name() == name) return object;
        return nullptr;
    }

    Tessarin::Localization::LocalizationManager* manager = nullptr;
};

}  // namespace localization_test
