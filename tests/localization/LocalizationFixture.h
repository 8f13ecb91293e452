/*
 * Gives each localization test its own copy of state that the engine keeps in statics. The
 * constructor points the asset root, the scene folder and the preference store into a temporary
 * folder, and the destructor closes the store and drops the listeners. Tests create managers
 * through MakeManager and move time on by calling Frame.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "tests/game/TempFolder.h"

namespace localization_test {

// A virtual-clock runtime, a preference store in a fresh folder that can be reopened as after
// a restart, an assets folder for scene and data files, and a log capture.
class LocalizationFixture : public testing::Test {
protected:
    LocalizationFixture() {
        engine::Assets::SetRoot(folder.Path("assets"));
        engine::SceneManager::SetSceneFolder(folder.Path("assets/scenes"));
        EXPECT_TRUE(engine::PlayerPrefs::Open(folder.Path("prefs.db")));
    }
    // This body runs before the members are destroyed, so the store closes while folder still
    // exists. The event is static, and callbacks left in it would refer to a finished test.
    ~LocalizationFixture() override {
        engine::PlayerPrefs::Close();
        Tessarin::Localization::LocalizationManager::OnLocalizaionChanged.Clear();
    }

    void Restart() {
        engine::PlayerPrefs::Close();
        ASSERT_TRUE(engine::PlayerPrefs::Open(folder.Path("prefs.db")));
    }

    void WriteAsset(const std::string& relative, const std::string& text) {
        std::filesystem::path path = folder.path / "assets" / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(path, std::ios::binary) << text;
    }

    Tessarin::Localization::LocalizationManager* MakeManager(const std::string& name = "LocalizationManager") {
        return engine::GameObject::Create(name)->AddComponent<Tessarin::Localization::LocalizationManager>();
    }

    void Frame() { runtime.Step(1.0 / 60.0); }

    // Members are destroyed in reverse order, so the runtime goes first and the folder last.
    TempFolder folder;
    engine::LogCapture log;
    engine::Runtime runtime{{.virtualClock = true}};
};

}  // namespace localization_test
