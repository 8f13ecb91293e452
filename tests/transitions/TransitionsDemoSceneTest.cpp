#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/WipeShader.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "kit/DoTween Extra/Scripts/Transition.h"
#include "kit/Transitions/Demos/Scripts/TransitionsDemoManager.h"
#include "kit/Transitions/Scripts/TransitionManager.h"

using namespace engine;
using namespace Tessarin::Transitions;

namespace {

// The demo scene as shipped: every component and field it names is registered, its intro
// transition ends in a wipe, and after it the screen is uncovered with input back on.
TEST(TransitionsDemoScene, LoadsAndRunsItsTransitionsToTheEnd) {
    const char* assets = std::getenv("SNORTLOCK_ASSETS_DIR");
    ASSERT_NE(assets, nullptr);
    PlayerPrefs::DeleteAll();
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    Assets::SetRoot(assets);
    SceneManager::SetSceneFolder(std::string(assets) + "/scenes");
    int begins = 0;
    Tessarin::DoTweenExtra::Transition::OnTransitionBegin.Subscribe([&] { ++begins; });
    ASSERT_TRUE(SceneManager::LoadSceneNow("TransitionsDemo"));

    auto* demo = runtime.FindObjectOfType<TransitionsDemoManager>();
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->panels.size(), 3u);
    EXPECT_EQ(demo->transitionTextures.size(), 6u);
    runtime.Run(5, 1.0 / 60);

    EXPECT_EQ(begins, 1);
    EXPECT_EQ(demo->currentTex, 1);  // the first wipe on the first frame, the second after the intro
    int active = 0;
    for (const auto& panel : demo->panels) active += panel->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(demo->panels[demo->currentIn]->activeSelf());
    TransitionManager* manager = TransitionManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->useTransitions);
    EXPECT_EQ(manager->materialInternal->GetFloat(WipeShader::Cutoff), 0);
    EXPECT_TRUE(EventSystem::current()->enabled());
    Tessarin::DoTweenExtra::Transition::OnTransitionBegin.Clear();
    PlayerPrefs::DeleteAll();
}

}  // namespace
