#include <cmath>

#include "engine/ui/Image.h"
#include "tests/ui/UiTestScene.h"

namespace engine::test {
namespace {

::testing::AssertionResult RectNear(Rect actual, Rect expected) {
    auto off = [](float a, float e) { return std::abs(a - e) > 0.01f; };
    if (off(actual.x, expected.x) || off(actual.y, expected.y) || off(actual.width, expected.width) ||
        off(actual.height, expected.height))
        return ::testing::AssertionFailure() << "got {" << actual.x << ", " << actual.y << ", " << actual.width << ", "
                                             << actual.height << "} expected {" << expected.x << ", " << expected.y
                                             << ", " << expected.width << ", " << expected.height << "}";
    return ::testing::AssertionSuccess();
}

class LayoutTest : public UiTestScene {};

struct AnchorCase {
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect pixels;  // expected pixel bounds on a 200x100 screen, canvas units = pixels
};

TEST_F(LayoutTest, AnchorsPivotAndSizeGiveThePixelRect) {
    SetUpCanvas(200, 100);
    const AnchorCase cases[] = {
        // centred 40x20 box
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {80, 40, 40, 20}},
        // y up: a positive y moves the box up the screen
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 30}, {40, 20}, {90, 10, 40, 20}},
        // bottom-left anchor, bottom-left pivot
        {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {5, 85, 10, 10}},
        // top-right anchor, top-right pivot
        {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {30, 10}, {170, 0, 30, 10}},
        // stretched with 10-unit margins
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 180, 80}},
        // stretched horizontally along the bottom, 20 high
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 20}, {0, 80, 200, 20}},
    };
    for (const auto& c : cases) {
        auto* t = Element("box", canvasObject, c.anchoredPosition, c.sizeDelta);
        t->anchorMin = c.anchorMin, t->anchorMax = c.anchorMax, t->pivot = c.pivot;
        EXPECT_TRUE(RectNear(t->WorldLayout().PixelBounds(), c.pixels));
    }
}

TEST_F(LayoutTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    SetUpCanvas(540, 960, 2);  // 1080x1920 reference
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    auto* full = Element("full", canvasObject, {0, 0}, {0, 0});
    full->Stretch();
    EXPECT_TRUE(RectNear(full->WorldLayout().PixelBounds(), {0, 0, 540, 960}));
    auto* box = Element("box", canvasObject, {0, 0}, {200, 100});
    EXPECT_TRUE(RectNear(box->WorldLayout().PixelBounds(), {220, 455, 100, 50}));

    // A wider window keeps the scale of the tighter axis; the canvas grows sideways.
    Screen::SetSize(1080, 960);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(canvas->size().x, 2160);
    EXPECT_TRUE(RectNear(full->WorldLayout().PixelBounds(), {0, 0, 1080, 960}));
    EXPECT_TRUE(RectNear(box->WorldLayout().PixelBounds(), {490, 455, 100, 50}));
}

TEST_F(LayoutTest, NestedScaleAndRotationCompose) {
    SetUpCanvas(200, 200);
    auto* parent = Element("parent", canvasObject, {0, 0}, {100, 100});
    parent->localScale = {2, 2, 1};
    auto* child = Element("child", &parent->gameObject(), {10, 0}, {10, 10});
    // child centre: 10 units right of the parent's pivot, doubled
    EXPECT_TRUE(RectNear(child->WorldLayout().PixelBounds(), {110, 90, 20, 20}));

    // A quarter turn of the parent (counter-clockwise on screen) carries the child above it.
    parent->localEulerAngles = {0, 0, 90};
    Vector2 c = child->WorldLayout().Center();
    EXPECT_NEAR(c.x, 100, 0.01f);
    EXPECT_NEAR(c.y, 80, 0.01f);
    EXPECT_FLOAT_EQ(child->eulerAngles().z, 90);

    // World rotation set on the child is relative to the parent's.
    child->SetEulerAngles({0, 0, 120});
    EXPECT_FLOAT_EQ(child->localEulerAngles.z, 30);
}

TEST_F(LayoutTest, ChildAnchorsFollowTheParentRect) {
    SetUpCanvas(400, 400);
    auto* panel = Element("panel", canvasObject, {0, 0}, {200, 100});
    panel->pivot = {0, 0};  // the rect now lies up and right of the centre
    auto* header = Element("header", &panel->gameObject(), {0, 0}, {0, 20});
    header->anchorMin = {0, 1}, header->anchorMax = {1, 1}, header->pivot = {0.5f, 1};
    EXPECT_TRUE(RectNear(header->WorldLayout().PixelBounds(), {200, 100, 200, 20}));
    EXPECT_TRUE(RectNear(header->rect(), {-100, -20, 200, 20}));
}

TEST_F(LayoutTest, LocalPositionIsThePivotInTheParentSpace) {
    SetUpCanvas(400, 400);
    auto* t = Element("box", canvasObject, {0, 0}, {50, 50});
    t->anchorMin = t->anchorMax = {1, 1};  // anchor at the canvas's top-right corner (200, 200)
    t->anchoredPosition = {-25, -25};
    Vector3 p = t->localPosition();
    EXPECT_FLOAT_EQ(p.x, 175);
    EXPECT_FLOAT_EQ(p.y, 175);
    t->SetLocalPosition({0, 0, 3});
    EXPECT_FLOAT_EQ(t->anchoredPosition.x, -200);
    EXPECT_FLOAT_EQ(t->anchoredPosition.y, -200);
    EXPECT_FLOAT_EQ(t->localPosition().z, 3);
}

TEST_F(LayoutTest, ObjectsWithoutTransformPassTheirParentLayoutThrough) {
    SetUpCanvas(100, 100);
    auto* group = GameObject::Create("group", canvasObject);
    auto* box = Element("box", group, {0, 0}, {20, 20});
    EXPECT_TRUE(RectNear(box->WorldLayout().PixelBounds(), {40, 40, 20, 20}));
}

TEST_F(LayoutTest, GraphicsAddARectTransformOnlyWhereThereIsNoTransform) {
    SetUpCanvas(100, 100);
    auto* bare = GameObject::Create("bare", canvasObject);
    auto* image = bare->AddComponent<Image>();
    EXPECT_EQ(image->rectTransform(), bare->GetComponent<RectTransform>());
    EXPECT_NE(image->rectTransform(), nullptr);
    auto* plain = GameObject::Create("plain", canvasObject);
    plain->AddComponent<Transform>();
    auto* other = plain->AddComponent<Image>();
    EXPECT_EQ(plain->GetComponents<Transform>().size(), 1u);
    EXPECT_EQ(other->rectTransform(), nullptr);
}

}  // namespace
}  // namespace engine::test
