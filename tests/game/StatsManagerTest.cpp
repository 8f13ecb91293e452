/*
 * Checks the stats screen's counters, percentages and bars on the virtual clock, with the panel,
 * labels and bar images built by hand. Show takes the two tallies, the panel's transition runs,
 * and the numbers then count up while the bars fill. Most tests let everything run out and read
 * the end state, while one samples the label during the count. The step and rounding arithmetic is
 * also tested directly through static methods.
 */
#include "Assets/_Content/__Scripts/StatsManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Runtime.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/DoTween Extra/Scripts/Transition.h"
#include "studio/CrossPromotion/Scripts/CrossPromotionManager.h"
#include "studio/CrossPromotion/Scripts/PromoVideoManager.h"
#include "tests/studio/ScriptedWebClient.h"

using namespace com::Brackenlow::Snortlock;
using engine::GameObject;

namespace {

class StatsManagerTest : public ::testing::Test {
protected:
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    std::shared_ptr<studio_test::ScriptedWebClient> web = std::make_shared<studio_test::ScriptedWebClient>();
    StatsManager* stats = nullptr;
    engine::Image* barLaughers = nullptr;
    engine::Image* barNotLaughers = nullptr;

    void SetUp() override {
        // The current web client is global, so TearDown clears it again.
        Tarn::Shared::WebClient::SetCurrent(web);
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        GameObject::Create("Promo")->AddComponent<Tarn::CrossPromotion::CrossPromotionManager>();
        GameObject::Create("PromoVideo")->AddComponent<Tarn::CrossPromotion::PromoVideoManager>();
        auto* panel = GameObject::Create("Stats", canvas);
        stats = panel->AddComponent<StatsManager>();
        stats->transitionIn = GameObject::Create("In", panel)->AddComponent<Tessarin::DoTweenExtra::Transition>();
        stats->transitionOut = GameObject::Create("Out", panel)->AddComponent<Tessarin::DoTweenExtra::Transition>();
        // Half a second, which the count-up test relies on when it works out how far to run before
        // sampling.
        stats->transitionIn->duration = 0.5f;
        // The list holds the addresses of the label fields, so the loop gives each field a Text of
        // its own.
        for (auto* label : {&stats->textLaughers, &stats->textNotLaughers, &stats->textLaughersPercent,
                            &stats->textNotLaughersPercent, &stats->textPromo})
            *label = GameObject::Create("Label", panel)->AddComponent<engine::Text>();
        barLaughers = GameObject::Create("BarL", panel)->AddComponent<engine::Image>();
        barNotLaughers = GameObject::Create("BarN", panel)->AddComponent<engine::Image>();
        stats->fillLaughers = {barLaughers};
        stats->fillNotLaughers = {barNotLaughers};
        // One frame passes with all references in place before a test calls Show.
        runtime.Step(1.0 / 60);
    }
    void TearDown() override { Tarn::Shared::WebClient::SetCurrent(nullptr); }

    // Shows the screen and lets every counter and bar run out.
    void ShowAndSettle(int laughers, int notLaughers) {
        stats->Show(laughers, notLaughers);
        // 240 frames. The 4 seconds must outlast the half-second transition and the count-up after
        // it, or the checks would read values still in motion.
        runtime.Run(4.0, 1.0 / 60);
    }
};

TEST_F(StatsManagerTest, CountersAndBarsEndAtTheSharesOfTheTallies) {
    struct Case {
        int laughers, notLaughers;
        const char *countL, *countN, *percentL, *percentN;
        float barL, barN;
    };
    // Percentages are rounded but bars keep the exact share. 1 of 8 is 12.5%, shown as 12%, with
    // its bar at 0.125; 3 of 8 is 37.5%, shown as 38%. 1 of 200 is 0.5%, shown as 0%, yet its bar
    // still fills to 0.005.
    const Case cases[] = {
        {1, 7, "1", "7", "12%", "88%", 0.125f, 0.875f},
        {3, 5, "3", "5", "38%", "62%", 0.375f, 0.625f},
        {1, 2, "1", "2", "33%", "67%", 1.0f / 3, 2.0f / 3},
        {1, 199, "1", "199", "0%", "100%", 0.005f, 0.995f},
        {1, 0, "1", "0", "100%", "0%", 1.0f, 0.0f},
        {1000, 3000, "1,000", "3,000", "25%", "75%", 0.25f, 0.75f},
    };
    // The same screen is shown again for each pair without being closed, so nothing may carry over
    // from the previous tallies.
    for (const auto& c : cases) {
        ShowAndSettle(c.laughers, c.notLaughers);
        EXPECT_EQ(stats->textLaughers->text, c.countL);
        EXPECT_EQ(stats->textNotLaughers->text, c.countN);
        EXPECT_EQ(stats->textLaughersPercent->text, c.percentL);
        EXPECT_EQ(stats->textNotLaughersPercent->text, c.percentN);
        EXPECT_NEAR(barLaughers->fillAmount, c.barL, 1e-5f) << c.laughers << "/" << c.notLaughers;
        EXPECT_NEAR(barNotLaughers->fillAmount, c.barN, 1e-5f);
    }
}

TEST_F(StatsManagerTest, AScreenWithoutTransitionsShowsTheSharesAtOnce) {
    stats->transitionIn = nullptr;
    stats->transitionOut = nullptr;
    stats->Show(1, 3);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(stats->textLaughers->text, "0") << "the count-up begins without waiting for a transition";
    runtime.Run(4.0, 1.0 / 60);
    EXPECT_EQ(stats->textLaughersPercent->text, "25%");
    EXPECT_EQ(stats->textNotLaughersPercent->text, "75%");
}

TEST_F(StatsManagerTest, CounterStepsFollowTheAnimationLength) {
    // The step grows with the tally and shrinks with the length: 150 over 5 s moves by 2, just as
    // 75 over 2.5 s does.
    EXPECT_EQ(StatsManager::CounterStep(1000, 2.5f), 27);
    EXPECT_EQ(StatsManager::CounterStep(75, 2.5f), 2);
    EXPECT_EQ(StatsManager::CounterStep(150, 5.0f), 2);
    EXPECT_EQ(StatsManager::CounterStep(0, 2.5f), 0);
    // Halfway shares go to the even whole percent.
    EXPECT_EQ(StatsManager::Percent(0.125f), 12);
    // 12.5 goes down to 12 and 87.5 up to 88, so the two halves of a split still add up to 100.
    EXPECT_EQ(StatsManager::Percent(0.875f), 88);
}

TEST_F(StatsManagerTest, ACountUpShowsEachStepThenTheFinalValue) {
    stats->Show(1000, 1);
    runtime.Run(0.375, 1.0 / 120);  // 0.75 of the panel's transition
    std::vector<std::string> seen;
    // Records the label only when it changes. Counting by 27 gives 0, then 37 steps up to 999,
    // then 1,000: 39 values, which fit in the 45 samples.
    for (int i = 0; i < 45; ++i) {
        if (seen.empty() || seen.back() != stats->textLaughers->text) seen.push_back(stats->textLaughers->text);
        runtime.Step(0.05);
    }
    // Must stop the test here, since the lines below index up to seen[2] and back from the end.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "0");
    EXPECT_EQ(seen[1], "27");
    EXPECT_EQ(seen[2], "54");
    // 37 steps of 27 make 999. A full step more would overshoot, so the last one lands on the
    // tally itself.
    EXPECT_EQ(seen[seen.size() - 2], "999");
    EXPECT_EQ(seen.back(), "1,000");
}

}  // namespace
