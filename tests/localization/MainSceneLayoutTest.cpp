// The game's main scene on screens of other shapes and in every language: what slides out is
// out of sight, and every button's label fits its button.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGraphic.h"
#include "engine/ui/Transform.h"
#include "kit/DoTween Extra/Scripts/RectTransformSlideTween.h"
#include "tests/localization/MainSceneFixture.h"

using namespace engine;
using Tessarin::DoTweenExtra::RectTransformSlideTween;

namespace {

class MainSceneLayoutTest : public localization_test::MainSceneFixture {
protected:
    // True when any part of the object lies within the screen. The comparisons are strict, so an
    // object that only touches an edge is out of sight: on a 540 wide screen, a left edge at
    // exactly 540 does not count.
    static bool OnScreen(const GameObject& object) {
        Rect bounds = object.GetComponent<Transform>()->WorldLayout().PixelBounds();
        return bounds.XMax() > 0 && bounds.x < float(Screen::width()) && bounds.YMax() > 0 &&
               bounds.y < float(Screen::height());
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) Frame();
    }
};

TEST_F(MainSceneLayoutTest, AClipSlidOutIsOutOfSightOnEveryScreenShape) {
    struct Shape {
        int width, height;
    };
    for (Shape shape : {Shape{540, 960}, Shape{1600, 900}, Shape{2560, 1080}, Shape{1080, 2400}}) {
        // The size has to be set before loading, so the scene is laid out for this shape from its
        // first frame.
        Screen::SetSize(shape.width, shape.height);
        LoadMainScene();
        GameObject* clip = GameObject::Find("Clip Frame");
        ASSERT_NE(clip, nullptr);
        int slides = 0;
        for (auto* slide : Runtime::Current().FindObjectsOfType<RectTransformSlideTween>()) {
            // Keeps only the slides that move this clip to a non-zero x; a target of 0 is not a
            // slide out.
            if (slide->target.get() != clip->GetComponent<RectTransform>() || slide->to.x == 0) continue;
            ++slides;
            slide->Tween();
            // The extra tenth of a second lets the tween reach its end before the position is
            // judged.
            Run(slide->duration + 0.1);
            EXPECT_FALSE(OnScreen(*clip)) << "slid to " << slide->to.x << " on " << shape.width << "x" << shape.height;
        }
        // Without this count the test would pass even if no slide matched the filter.
        EXPECT_EQ(slides, 2);
    }
}

// A longer word in another language shrinks on its button instead of wrapping out of it.
TEST_F(MainSceneLayoutTest, EveryButtonLabelFitsItsButtonInEveryLanguage) {
    LoadMainScene();
    int labels = 0;
    for (const char* local : {"en", "ar", "fr"}) {
        manager->Switch(local);
        Frame();
        for (GameObject* object : Runtime::Current().Objects()) {
            auto* label = object->GetComponent<TextGraphic>();
            // Only non-empty texts placed directly under a button are measured.
            if (!label || label->text.empty() || !object->parent() || !object->parent()->GetComponent<Button>()) continue;
            ++labels;
            // Lays the text out anew, so that the line count and size belong to the language just
            // chosen.
            label->ForceMeshUpdate();
            Rect box = object->GetComponent<RectTransform>()->rect();
            Vector2 size = label->preferredSize();
            std::string what = std::string(local) + " " + object->name() + ": '" + label->text + "'";
            EXPECT_EQ(label->lineCount(), 1) << what;
            // One unit of slack absorbs rounding in the measured size.
            EXPECT_LE(size.x, box.width + 1) << what;
            EXPECT_LE(size.y, box.height + 1) << what;
        }
    }
    // Guards against a filter that matches nothing: ten labels on average for each of the three
    // languages.
    EXPECT_GE(labels, 3 * 10);
}

}  // namespace
