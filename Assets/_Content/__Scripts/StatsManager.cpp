/*
 * Runs one round of the stats screen. Show resets the labels and bars, asks the cross promotion
 * for a game and hands the shares to the Showing coroutine, which starts four counters and the bar
 * tweens side by side. NextPrank ends the round through Hiding, which hands over to
 * GameController. Two members link the calls: shown lets one NextPrank through per Show, and
 * promoKey carries the promoted game from Show to OnPromoClick.
 */
#include "Assets/_Content/__Scripts/StatsManager.h"

#include <cmath>
#include <optional>
#include <utility>

#include "Assets/_Content/__Scripts/GameController.h"
#include "engine/core/Format.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/DoTween Extra/Scripts/Transition.h"
#include "studio/CrossPromotion/Scripts/CrossPromotionManager.h"
#include "studio/CrossPromotion/Scripts/PromoVideoManager.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(StatsManager);

using Tarn::CrossPromotion::CrossPromotionManager;
using Tarn::CrossPromotion::PromoVideoManager;

// promoKey is not registered: Show sets it at run time.
void StatsManager::Reflect(engine::TypeBuilder<StatsManager>& t) {
    t.Field("statAnimationDuration", &StatsManager::statAnimationDuration)
        .Field("transitionIn", &StatsManager::transitionIn)
        .Field("transitionOut", &StatsManager::transitionOut)
        .Field("textLaughers", &StatsManager::textLaughers)
        .Field("textNotLaughers", &StatsManager::textNotLaughers)
        .Field("textLaughersPercent", &StatsManager::textLaughersPercent)
        .Field("textNotLaughersPercent", &StatsManager::textNotLaughersPercent)
        .Field("textPromo", &StatsManager::textPromo)
        .Field("fillLaughers", &StatsManager::fillLaughers)
        .Field("fillNotLaughers", &StatsManager::fillNotLaughers)
        .Method("NextPrank", &StatsManager::NextPrank)
        .Method("OnPromoClick", &StatsManager::OnPromoClick);
}

// Rounding half to even keeps two complementary halves at 100 together: 1 of 8 gives 12.5 and
// 87.5, shown as 12 and 88. nearbyint relies on the default rounding mode for this.
std::int32_t StatsManager::Percent(float share) {
    float hundredths = share * 100.0f;
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(hundredths)));
}

// With 2.5 s there are 37.5 ticks, so a stat of 1000 gives 26.67, rounded up to 27. Rounding up
// gives any positive stat a step of at least 1, without which the counting loop would not end.
std::int32_t StatsManager::CounterStep(std::int32_t stat, float duration) {
    float ticks = duration * 0.75f / 0.05f;
    return static_cast<std::int32_t>(std::ceil(static_cast<float>(stat) / ticks));
}

void StatsManager::Show(std::int32_t laughers, std::int32_t notLaughers) {
    for (auto* text : {&textLaughers, &textNotLaughers, &textLaughersPercent, &textNotLaughersPercent})
        if (*text) (*text)->text.clear();
    for (auto* bars : {&fillLaughers, &fillNotLaughers})
        for (auto& bar : *bars)
            if (bar) bar->fillAmount = 0;

    std::optional<std::string> promo;
    std::string title;
    // GetGame fills promo and title through its reference parameters; the key is kept for a later
    // OnPromoClick.
    promoKey = CrossPromotionManager::Instance()->GetGame(promo, title);
    if (textPromo) textPromo->text = title;
    PromoVideoManager::Instance()->Show(promo);

    shown = true;
    // Each tally becomes a float before the addition, so the sum cannot overflow an int. The total
    // must be above zero, as 0 / 0 would give NaN shares that Percent cannot convert. Tallies of 3
    // and 1 give 0.75 and 0.25.
    float total = static_cast<float>(laughers) + static_cast<float>(notLaughers);
    float laughersPercent = static_cast<float>(laughers) / total;
    float notLaughersPercent = static_cast<float>(notLaughers) / total;
    StartCoroutine(Showing(laughers, notLaughers, laughersPercent, notLaughersPercent));
}

engine::Routine StatsManager::Showing(std::int32_t laughers, std::int32_t notLaughers, float laughersPercent,
                                      float notLaughersPercent) {
    // Three quarters of the time Transit returns: for 1 s, the counting starts at 0.75 s.
    co_await engine::WaitForSeconds(0.75f * GameController::Transit(transitionIn));
    StartCoroutine(FlashingStatText(textLaughers, laughers, true, "", ""));
    StartCoroutine(FlashingStatText(textNotLaughers, notLaughers, true, "", ""));
    StartCoroutine(FlashingStatText(textLaughersPercent, Percent(laughersPercent), false, "", "%"));
    StartCoroutine(FlashingStatText(textNotLaughersPercent, Percent(notLaughersPercent), false, "", "%"));
    // The bars take the unrounded shares, and run for the whole statAnimationDuration, while the
    // counters aim at three quarters of it.
    for (auto& bar : fillLaughers)
        if (bar) engine::UiTweens::FillAmount(*bar, laughersPercent, statAnimationDuration)->SetEase(engine::Ease::Flash);
    for (auto& bar : fillNotLaughers)
        if (bar)
            engine::UiTweens::FillAmount(*bar, notLaughersPercent, statAnimationDuration)->SetEase(engine::Ease::Flash);
}

engine::Routine StatsManager::FlashingStatText(engine::Ref<engine::Text> statText, std::int32_t stat, bool styleN0,
                                               std::string textPrefix, std::string textSuffix) {
    // The captured references point into the coroutine's own frame, which keeps the by-value
    // parameters alive across the waits.
    auto show = [&](std::int32_t value) {
        if (!statText) return;
        std::string number = styleN0 ? engine::FormatInteger(value, "N0") : std::to_string(value);
        statText->text = engine::Format("{0}{1}{2}", textPrefix, number, textSuffix);
    };
    std::int32_t current = 0;
    const std::int32_t step = CounterStep(stat, statAnimationDuration);
    for (;;) {
        show(current);
        co_await engine::WaitForSeconds(0.05f);
        current += step;
        // The last step may overshoot, so the exact stat is shown instead: 1000 in steps of 27
        // reaches 999, then 1026, and ends on 1000 after 38 ticks. A stat of 0 has step 0 and ends
        // at the first tick.
        if (current >= stat) {
            show(stat);
            co_return;
        }
    }
}

void StatsManager::NextPrank() {
    // Reads and clears the flag in one go, so a call before Show, or a second one after it, does
    // nothing.
    if (!std::exchange(shown, false)) return;
    StartCoroutine(Hiding());
}

engine::Routine StatsManager::Hiding() {
    co_await engine::WaitForSeconds(GameController::Transit(transitionOut));
    PromoVideoManager::Instance()->Hide();
    GameController::Instance()->NextPrank(false);
}

void StatsManager::OnPromoClick() {
    engine::realtime::Analytics::DefaultInstance().LogEvent("custom_promotion", "promo_key", promoKey);
    CrossPromotionManager::Instance()->Promote(promoKey);
}

}  // namespace com::Brackenlow::Snortlock
