#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/Singleton.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
namespace Tessarin::DoTweenExtra {
class Transition;
}

namespace com::Brackenlow::Snortlock {

// The stats screen after a verdict: how everyone reacted to the clip, counting up, with bars,
// and a promotion of another game of the studio.
class StatsManager : public Singleton<StatsManager> {
public:
    float statAnimationDuration = 2.5f;  // authored range 0.5 to 5
    engine::Ref<Tessarin::DoTweenExtra::Transition> transitionIn;
    engine::Ref<Tessarin::DoTweenExtra::Transition> transitionOut;
    engine::Ref<engine::Text> textLaughers;
    engine::Ref<engine::Text> textNotLaughers;
    engine::Ref<engine::Text> textLaughersPercent;
    engine::Ref<engine::Text> textNotLaughersPercent;
    engine::Ref<engine::Text> textPromo;
    std::vector<engine::Ref<engine::Image>> fillLaughers;
    std::vector<engine::Ref<engine::Image>> fillNotLaughers;
    std::string promoKey;

    // The clip's tallies with the player's own verdict already added (at least 1 in all).
    void Show(std::int32_t laughers, std::int32_t notLaughers);
    void NextPrank();
    void OnPromoClick();

    // The whole percentage of a share: x 100 in float, rounded half to even.
    static std::int32_t Percent(float share);
    // The counter's step: the smallest integer not below stat / (duration x 0.75 / 0.05).
    static std::int32_t CounterStep(std::int32_t stat, float statAnimationDuration);

    static void Reflect(engine::TypeBuilder<StatsManager>& t);

private:
    engine::Routine Showing(std::int32_t laughers, std::int32_t notLaughers, float laughersPercent,
                            float notLaughersPercent);
    engine::Routine Hiding();
    engine::Routine FlashingStatText(engine::Ref<engine::Text> statText, std::int32_t stat, bool styleN0,
                                     std::string textPrefix, std::string textSuffix);

    // Up since Show and not yet asked to go: a second press on its way out would start a
    // second clip.
    bool shown = false;
};

}  // namespace com::Brackenlow::Snortlock
