/*
 * Drives a TransitionManager on a virtual clock and reads the outcome from its internal material,
 * the two panels, the EventSystem and the stored mode. A cutoff of 0 leaves the frame uncovered
 * and 1 covers it: a transit raises it to 1, swaps the panels there and lowers it to 0 again. The
 * mode is kept in PlayerPrefs, outside the fixture's objects, so it is cleared before and after
 * each test.
 */
#include "kit/Transitions/Scripts/TransitionManager.h"

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/WipeShader.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/window/FrameRenderer.h"

using namespace engine;
using Tessarin::Transitions::TransitionManager;

namespace {

// A power of two, so sums of frame times are exact and a transit meets its midpoint and its end
// exactly on a frame.
constexpr double Frame = 0.125;

// A pattern that is dark on the left and bright on the right, one column per grey step.
TexturePtr LeftToRight(int width) {
    Bitmap b(width, 1);
    for (int x = 0; x < width; ++x) {
        std::uint8_t* p = b.Row(0) + x * 4;
        // Needs a width of at least 2, because of the division by width - 1. With 8 columns the
        // greys are 0, 36, 72 and so on up to 255.
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 255 / (width - 1));
        p[3] = 255;
    }
    return std::make_shared<Texture>(std::move(b), "left_to_right");
}

class TransitionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        input = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        outPanel = GameObject::Create("Out");
        inPanel = GameObject::Create("In");
        inPanel->SetActive(false);
    }
    void TearDown() override {
        PlayerPrefs::DeleteAll();
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    }

    // Awake runs inside the last SetActive(true), so the manager returned already has its
    // materialInternal and Cutoff can read it without a step.
    TransitionManager* MakeManager() {
        auto* go = GameObject::Create("Transitions");
        go->SetActive(false);  // set the authored fields before Awake, as a scene load would
        auto* m = go->AddComponent<TransitionManager>();
        m->eventSystem = input;
        m->materialTransition = std::make_shared<Material>(WipeShader::Create());
        go->SetActive(true);
        return m;
    }
    float Cutoff(TransitionManager* m) const { return m->materialInternal->GetFloat(WipeShader::Cutoff); }
    void Advance(double seconds) { runtime.Run(seconds, Frame); }

    // Built with the fixture, so it exists before SetUp creates the first objects and lasts until
    // after TearDown.
    Runtime runtime{Runtime::Options{.virtualClock = true}};
    EventSystem* input = nullptr;
    GameObject* outPanel = nullptr;
    GameObject* inPanel = nullptr;
};

TEST_F(TransitionManagerTest, NothingStoredMeansOffAndTheAuthoredMaterialIsNeverChanged) {
    auto* m = MakeManager();
    EXPECT_EQ(TransitionManager::Instance(), m);
    EXPECT_FALSE(m->useTransitions);
    EXPECT_EQ(Cutoff(m), 0);
    EXPECT_NE(m->materialInternal, m->materialTransition);
    m->SetTransitionMode(true);
    // Nothing has set a cutoff on the authored material, so finding one here would mean that the
    // mode change was written to it.
    EXPECT_FALSE(m->materialTransition->HasFloat(WipeShader::Cutoff));
}

TEST_F(TransitionManagerTest, TurningItOnStoresTheModeAndCoversTheScreen) {
    auto* m = MakeManager();
    m->SetTransitionMode(true);
    EXPECT_EQ(PlayerPrefs::GetInt("TRANSITION_MODE"), 1);
    EXPECT_EQ(Cutoff(m), 1);
    m->SetTransitionMode(false);
    EXPECT_EQ(PlayerPrefs::GetInt("TRANSITION_MODE"), 0);
    EXPECT_EQ(Cutoff(m), 0);
    // A manager made later reads the stored mode.
    m->SetTransitionMode(true);
    Destroy(&m->gameObject());
    // The step lets the Destroy take effect. Were the old manager still there, the new one would
    // count as a second and remove itself.
    runtime.Step(Frame);
    auto* again = MakeManager();
    EXPECT_TRUE(again->useTransitions);
    EXPECT_EQ(Cutoff(again), 1);
}

TEST_F(TransitionManagerTest, CutoffTimelineOfATwoSecondTransit) {
    auto* m = MakeManager();
    m->SetTransitionMode(false);
    // The mode is off, so the cutoff starts from 0, yet the transit still moves it. Input goes off
    // within this call, before any frame has run.
    m->Transit(outPanel, inPanel, Color::Black(), Color::White(), 2, nullptr, nullptr);
    EXPECT_FALSE(input->enabled());
    EXPECT_FALSE(inPanel->activeSelf());
    Advance(0.5);
    // The covering half takes 1 s of the 2, so at 0.5 s it is under way. The exact value is left
    // open.
    EXPECT_GT(Cutoff(m), 0);
    EXPECT_LT(Cutoff(m), 1);
    EXPECT_EQ(m->materialInternal->GetColor(WipeShader::ColorProperty), Color::Black());
    Advance(0.5);
    // At 1 s the screen is fully covered, and in this same frame the panels are swapped and the
    // colour changes from the first to the second, hidden by the wipe.
    EXPECT_EQ(Cutoff(m), 1);
    EXPECT_FALSE(outPanel->activeSelf());
    EXPECT_TRUE(inPanel->activeSelf());
    EXPECT_EQ(m->materialInternal->GetColor(WipeShader::ColorProperty), Color::White());
    Advance(0.5);
    EXPECT_GT(Cutoff(m), 0);
    EXPECT_FALSE(input->enabled());
    Advance(0.5);
    EXPECT_EQ(Cutoff(m), 0);
    EXPECT_TRUE(input->enabled());
}

TEST_F(TransitionManagerTest, ATextureNotGivenKeepsThePreviousPattern) {
    auto* m = MakeManager();
    TexturePtr first = LeftToRight(8);
    m->Transit(nullptr, nullptr, Color::Black(), Color::Black(), 1, first, nullptr);
    EXPECT_EQ(m->materialInternal->GetTexture(WipeShader::TransitionTex), first);
    Advance(1);
    EXPECT_EQ(m->materialInternal->GetTexture(WipeShader::TransitionTex), first);
    // Null panels are accepted, and then only the wipe moves. With null textures the pattern of
    // the earlier transit has to stay.
    m->Transit(nullptr, nullptr, Color::Black(), Color::Black(), 1, nullptr, nullptr);
    Advance(1);
    EXPECT_EQ(m->materialInternal->GetTexture(WipeShader::TransitionTex), first);
}

TEST_F(TransitionManagerTest, ASecondManagerRemovesItsOwnObject) {
    auto* first = MakeManager();
    // The second manager is destroyed during the step. A Ref tests false after that, where a plain
    // pointer would dangle.
    Ref<TransitionManager> second = MakeManager();
    runtime.Step(Frame);
    EXPECT_EQ(TransitionManager::Instance(), first);
    EXPECT_FALSE(second);
}

TEST_F(TransitionManagerTest, TheWipeIsDrawnOverTheFrameOnlyWhenOn) {
    // The same size as the canvas reference and as the pattern's width, so each pixel column has
    // one grey step.
    FrameRenderer renderer(runtime, 16, 8);
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    canvas->referenceResolution = {16, 8};
    auto* image = GameObject::Create("Red", &canvas->gameObject())->AddComponent<Image>();
    image->rectTransform()->Stretch();
    image->color = {1, 0, 0, 1};
    auto* m = MakeManager();
    m->materialInternal->SetTexture(WipeShader::TransitionTex, LeftToRight(16));
    m->materialInternal->SetColor(WipeShader::ColorProperty, {0, 0, 1, 1});
    // Row 4 can stand for the whole frame, since neither the image nor the pattern changes with
    // height. The frame is fetched on each call, so it is that of the latest step.
    auto pixel = [&](int x) { return renderer.Frame().At(x, 4); };

    // Off: the frame passes unchanged even with a cutoff set.
    m->materialInternal->SetFloat(WipeShader::Cutoff, 0.5f);
    runtime.Step(Frame);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(x), (Color32{255, 0, 0, 255})) << x;

    // On, half covered: the dark half of the pattern (left) takes the wipe colour.
    m->useTransitions = true;
    runtime.Step(Frame);
    // Column x has the grey 17 * x. Column 7 is 119, below half of 255, and is covered; column 8
    // is 136 and is not.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(x), x < 8 ? (Color32{0, 0, 255, 255}) : (Color32{255, 0, 0, 255})) << x;
    // Fully covered.
    m->materialInternal->SetFloat(WipeShader::Cutoff, 1);
    runtime.Step(Frame);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(x), (Color32{0, 0, 255, 255})) << x;
}

}  // namespace
