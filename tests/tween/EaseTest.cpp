#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Ease, EveryCurveRunsFromStartToEnd) {
    for (const auto& [name, ease] : EnumNames<Ease>::Get()) {
        EXPECT_NEAR(Easing::Evaluate(ease, 0), 0, 1e-5) << name;
        EXPECT_NEAR(Easing::Evaluate(ease, 1), 1, 1e-5) << name;
    }
}

TEST(Ease, KeyPoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},   {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},   {Ease::InQuart, 0.5f, 0.0625f},  {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 0.29289f},   {Ease::OutSine, 0.5f, 0.70711f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},   {Ease::OutExpo, 0.5f, 0.96875f}, {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.5f, 0.13397f},   {Ease::OutCirc, 0.5f, 0.86603f}, {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f}, {Ease::InOutBounce, 0.5f, 0.5f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBack, 0.5f, 0.5f},  {Ease::InOutElastic, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-4) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Ease, ElasticAndBackOvershootTheEnd) {
    float highest = 0, lowest = 0;
    for (int i = 0; i <= 100; ++i) {
        highest = std::max(highest, Easing::Evaluate(Ease::OutElastic, i / 100.0f));
        lowest = std::min(lowest, Easing::Evaluate(Ease::InBack, i / 100.0f));
    }
    EXPECT_GT(highest, 1.1f);
    EXPECT_LT(lowest, -0.05f);
}

TEST(Ease, FlashSwingsBetweenStartAndEndAndLandsOnTheEnd) {
    // Two flashes: up, back to the start, up again, in three equal steps.
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 1 / 3.0f, 2, 0), 1, 1e-5);
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 0.5f, 2, 0), 0.5f, 1e-5);
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 2 / 3.0f, 2, 0), 0, 1e-5);
    // The default overshoot rounds to two flashes as well.
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 2 / 3.0f), 0, 1e-5);
    // A positive period shrinks the swing back: with 0.5 it falls only halfway.
    EXPECT_NEAR(Easing::Evaluate(Ease::Flash, 2 / 3.0f, 2, 0.5f), 0.5f, 1e-5);
    // Three flashes with a growing swing: the first falls back less than the second.
    float first = Easing::Evaluate(Ease::Flash, 2 / 5.0f, 3, -0.5f);
    float second = Easing::Evaluate(Ease::Flash, 4 / 5.0f, 3, -0.5f);
    EXPECT_GT(first, second);
    // The in/out variants bend time only: InFlash reaches the first peak later than Flash.
    EXPECT_LT(Easing::Evaluate(Ease::InFlash, 1 / 3.0f, 2, 0), 1);
    EXPECT_NEAR(Easing::Evaluate(Ease::InFlash, std::sqrt(1 / 3.0f), 2, 0), 1, 1e-5);
    EXPECT_NEAR(Easing::Evaluate(Ease::OutFlash, 1, 2, 0), 1, 1e-5);
}

}  // namespace
