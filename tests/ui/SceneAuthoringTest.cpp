/*
 * Loads JSON scenes from a temporary folder and checks what the UI components hold afterwards:
 * sprites, enum names, colours, references between objects and click bindings. Load writes a
 * test's scene text to disk beside the images made in SetUp, and relative sprite paths resolve
 * against that same folder. A good scene is inspected through GameObject::Find, one with unusable
 * images still loads with placeholders, and one with a malformed field must fail with an error
 * that names the object.
 */
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiTestScene.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Scenes written as the studio writes them, read through the UI's field codecs.
class SceneAuthoringTest : public UiTestScene {
protected:
    // The process id in the folder name keeps test processes that run side by side apart. Tests in
    // one process share the folder and the sprite names, so the sprite cache is cleared to have
    // images read afresh.
    void SetUp() override {
        // A tenth of the 1080x1920 reference resolution in the first scene, with the same aspect
        // ratio.
        Screen::SetSize(108, 192);
        folder = fs::temp_directory_path() / ("ui-scene-" + std::to_string(::getpid()));
        fs::create_directories(folder / "sprites");
        Bitmap square(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) square.Set(x, y, {0, 0, 255, 255});
        ImageCodec::WritePng(square, (folder / "sprites/square.png").string());
        // The file exists but does not decode, which is a different failure from a missing one.
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a scene asks for it.
        std::ofstream(folder / "sprites/broken.png") << "not a png";
        Assets::SetRoot(folder.string());
        UiAssets::ClearCache();
    }
    void TearDown() override {
        UiTestScene::TearDown();
        fs::remove_all(folder);
    }
    // Returns the loader's verdict and passes its message through error, which may stay null when
    // a test expects success. Each call overwrites the same scene file, so one test can load
    // several scenes in turn.
    bool Load(const std::string& json, std::string* error = nullptr) {
        fs::path file = folder / "Test.scene.json";
        std::ofstream(file) << json;
        return SceneManager::LoadSceneFile(file.string(), error);
    }

    // Holds the scene file and also serves as the asset root.
    fs::path folder;
};

TEST_F(SceneAuthoringTest, WidgetsAndTheirReferencesAndEventsComeFromTheFile) {
    // The panel's button targets the badge, which stands later in the file, so references have to
    // be resolved after the objects exist and not while they are read in order. The badge starts
    // inactive to give the click a visible effect.
    ASSERT_TRUE(Load(R"({"objects": [
        {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1080, 1920]}}]},
        {"id": "events", "name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"id": "panel", "name": "Panel", "parent": "canvas", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, -100]}},
          {"type": "Image", "fields": {"sprite": {"asset": "sprites/square.png", "border": [2, 3, 2, 3]},
                                       "type": "Sliced", "color": "#FF000080", "fillMethod": "Vertical"}},
          {"type": "Button", "fields": {"onClick": [{"target": "badge", "method": "SetActive", "argument": true}]}}]},
        {"id": "badge", "name": "Badge", "parent": "canvas", "active": false, "components": [
          {"type": "RectTransform"}, {"type": "Text", "fields": {"text": "hi", "alignment": "LowerRight", "horizontalOverflow": "Overflow"}}]},
        {"id": "slider", "name": "Slider", "parent": "canvas", "components": [
          {"type": "Slider", "fields": {"fillRect": "panel", "targetGraphic": "panel", "value": 0.25, "direction": "BottomToTop"}}]}
    ]})"));
    auto* panel = GameObject::Find("Panel");
    ASSERT_NE(panel, nullptr);
    auto* image = panel->GetComponent<Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->border, (Border{2, 3, 2, 3}));
    EXPECT_EQ(image->sprite->texture->Width(), 8);
    EXPECT_EQ(image->type, ImageType::Sliced);
    EXPECT_EQ(image->fillMethod, FillMethod::Vertical);
    // The last two hex digits of #FF000080 are the alpha: 0x80 is 128, so about 0.502.
    EXPECT_FLOAT_EQ(image->color.a, 128 / 255.0f);
    EXPECT_EQ(panel->GetComponent<RectTransform>()->sizeDelta, (Vector2{-100, -100}));

    auto* slider = GameObject::Find("Slider")->GetComponent<Slider>();
    // The slider gives the same id, "panel", for both fields. The type of the field decides which
    // component is taken: the RectTransform here, the Image for targetGraphic.
    EXPECT_EQ(slider->fillRect.get(), panel->GetComponent<RectTransform>());
    EXPECT_EQ(slider->targetGraphic.get(), image);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_EQ(slider->direction, Slider::Direction::BottomToTop);

    // Runs the binding read from the file, which calls SetActive(true) on the badge.
    ASSERT_TRUE(EventSystem::current()->Click(*panel));
    auto* badge = panel->parent()->FindChild("Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(badge->GetComponent<Text>()->alignment, TextAnchor::LowerRight);
}

TEST_F(SceneAuthoringTest, MissingAndBrokenImagesAreLoggedAndShowThePlaceholder) {
    LogCapture log;
    // The load succeeds although neither sprite can be used: a bad image is logged, while a bad
    // field refuses the scene.
    ASSERT_TRUE(Load(R"({"objects": [
        {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
        {"id": "a", "name": "A", "parent": "canvas", "components": [{"type": "Image", "fields": {"sprite": "sprites/none.png"}}]},
        {"id": "b", "name": "B", "parent": "canvas", "components": [{"type": "Image", "fields": {"sprite": "sprites/broken.png"}}]}
    ]})"));
    EXPECT_TRUE(log.Contains("sprites/none.png"));
    EXPECT_TRUE(log.Contains("sprites/broken.png"));
    EXPECT_EQ(GameObject::Find("A")->GetComponent<Image>()->sprite->texture, UiAssets::Placeholder());
    EXPECT_EQ(GameObject::Find("B")->GetComponent<Image>()->sprite->texture, UiAssets::Placeholder());
}

TEST_F(SceneAuthoringTest, BadUiFieldsAreRefusedWithTheirPlace) {
    // In order: a path that climbs out of the asset root, a border with two numbers where four are
    // needed, an image type name that is not accepted, and a fraction where an alignment is
    // expected.
    const char* bad[] = {
        R"({"objects": [{"id": "x", "name": "X", "components": [{"type": "Image", "fields": {"sprite": "../outside.png"}}]}]})",
        R"({"objects": [{"id": "x", "name": "X", "components": [{"type": "Image", "fields": {"sprite": {"asset": "sprites/square.png", "border": [1, 2]}}}]}]})",
        R"({"objects": [{"id": "x", "name": "X", "components": [{"type": "Image", "fields": {"type": "Tiled"}}]}]})",
        R"({"objects": [{"id": "x", "name": "X", "components": [{"type": "Text", "fields": {"alignment": 3.5}}]}]})",
    };
    for (const char* json : bad) {
        LogCapture log;
        std::string error;
        EXPECT_FALSE(Load(json, &error)) << json;
        // Looks for the object's name. The id is a lower-case "x", so a message that gave only the
        // id would not match.
        EXPECT_NE(error.find("X"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine::test
