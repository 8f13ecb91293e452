/*
 * Covers the identity record that the other studio parts read, and the filter on web addresses.
 * The fixture writes a config asset and small scene files into a temporary folder, and loading
 * those scenes creates the config manager with its authored fields. The first manager to appear
 * serves the identity from then on, even after a change of scene. The address filter needs neither
 * scene nor runtime and is tested on its own.
 */
#include <gtest/gtest.h>

#include "engine/scene/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "studio/Shared/Scripts/WebPage.h"
#include "tests/studio/StudioFixture.h"

using namespace engine;
using Tarn::Shared::Config;
using Tarn::Shared::GameConfigManager;
using Tarn::Shared::WebPage;

namespace {

class SharedTest : public studio_test::StudioFixture {
protected:
    // Both roots point into the per-test folder, so scenes find their config by a path relative to
    // assets and nothing is read from the source tree.
    SharedTest() {
        Assets::SetRoot((root / "assets").string());
        SceneManager::SetSceneFolder((root / "assets" / "scenes").string());
        studio_test::WriteFile(root / "assets" / "config" / "Android.config.json",
                               R"js({"identifier": "com.brackenlowgames.snortlock", "version": "1.2.0", "build": 17,
                                   "link": "https://play.test/snortlock", "publisher": "https://play.test/brackenlow"})js");
    }
    // Takes the bare JSON of the objects and wraps it in the array a scene file expects; several
    // objects need commas between them. The file name is built from the same name that the load
    // calls use.
    void Scene(const std::string& name, const std::string& objects) {
        studio_test::WriteFile(root / "assets" / "scenes" / (name + ".scene.json"), R"js({"objects": [)js" + objects + "]}");
    }
};

// The android field names an asset file while iOS is written inline, so both ways of authoring a
// record are read. The second scene brings a manager with another identity, which must give way to
// the first.
TEST_F(SharedTest, TheFirstManagerServesTheIdentityAcrossScenesAndADuplicateGoes) {
    Scene("Splash", R"js({"name": "GameConfig", "components": [{"type": "GameConfigManager",
        "fields": {"android": "config/Android.config.json", "iOS": {"identifier": "ios.snortlock", "build": 3}}}]})js");
    Scene("Main", R"js({"name": "GameConfig Main", "components": [{"type": "GameConfigManager",
        "fields": {"android": {"identifier": "com.other", "version": "9.9.9"}}}]})js");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Splash"));
    GameConfigManager* first = GameConfigManager::Instance();
    ASSERT_NE(first, nullptr);
    const Config& current = first->Current();
    EXPECT_EQ(current.Identifier(), "com.brackenlowgames.snortlock");
    EXPECT_EQ(current.Version(), "1.2.0");
    EXPECT_EQ(current.Build(), 17);
    EXPECT_EQ(current.Link(), "https://play.test/snortlock");
    EXPECT_EQ(current.Publisher(), "https://play.test/brackenlow");
    EXPECT_EQ(first->iOS->Identifier(), "ios.snortlock");
    EXPECT_EQ(first->iOS->Version(), "1.0.0") << "fields not authored keep their defaults";

    SceneManager::LoadScene("Main");
    // LoadScene does its work during later frames, unlike LoadSceneNow, so frames have to pass
    // before the result is checked.
    Run(0.1);
    EXPECT_EQ(GameConfigManager::Instance(), first);
    EXPECT_EQ(GameConfigManager::Instance()->Current().Identifier(), "com.brackenlowgames.snortlock");
    // The duplicate's whole object is gone, not just its component.
    EXPECT_EQ(GameObject::Find("GameConfig Main"), nullptr);
    EXPECT_NE(GameObject::Find("GameConfig"), nullptr);
}

// The path climbs one level above the assets folder. The load as a whole has to fail, leaving no
// manager behind, rather than carry on with a default identity.
TEST_F(SharedTest, AConfigAssetOutsideTheAssetsFolderIsRefused) {
    Scene("Bad", R"js({"name": "GameConfig", "components": [{"type": "GameConfigManager",
        "fields": {"android": "../secrets.json"}}]})js");
    EXPECT_FALSE(SceneManager::LoadSceneNow("Bad"));
    EXPECT_EQ(GameConfigManager::Instance(), nullptr);
}

TEST_F(SharedTest, DefaultIdentityWithoutAnAuthoredRecord) {
    auto* manager = GameObject::Create("GameConfig")->AddComponent<GameConfigManager>();
    const Config& current = manager->Current();
    // The default identifier ends in a dot: it is a bare prefix with no game name after it.
    EXPECT_EQ(current.Identifier(), "com.brackenlowgames.");
    EXPECT_EQ(current.Version(), "1.0.0");
    EXPECT_EQ(current.Build(), 1);
    EXPECT_EQ(current.Link(), "");
    EXPECT_EQ(current.Publisher(), "");
}

// The address ends up as an argument to the platform's opener command, so a text such as --help
// could be taken for an option. The scheme is matched without regard to case, other schemes are
// refused even for a store page, and a space anywhere in the address rules it out, as does an
// empty text.
TEST(WebPage, OpensOnlyWebAddresses) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=x", true},
        {"HTTP://example.test/", true},
        {"--help", false},
        {"file:///etc/passwd", false},
        {"market://details?id=x", false},
        {"https://x.test/a b", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WebPage::IsWebAddress(c.url), c.web) << c.url;
}

}  // namespace
