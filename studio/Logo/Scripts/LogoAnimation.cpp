/*
 * Runs one routine that raises the group's alpha, waits, and invokes onComplete; without a group
 * the timing stays the same.
 */
#include "studio/Logo/Scripts/LogoAnimation.h"

#include <algorithm>

#include "engine/time/Time.h"

namespace com::Brackenlow::Logo {

ENGINE_COMPONENT(LogoAnimation);

void LogoAnimation::Reflect(engine::TypeBuilder<LogoAnimation>& t) {
    t.Field("group", &LogoAnimation::group)
        .Field("fadeIn", &LogoAnimation::fadeIn)
        .Field("hold", &LogoAnimation::hold)
        .Field("onComplete", &LogoAnimation::onComplete);
}

void LogoAnimation::Start() { StartCoroutine(Playing()); }

engine::Routine LogoAnimation::Playing() {
    // A fadeIn of zero skips the loop, and with it the division.
    for (float elapsed = 0; elapsed < fadeIn; elapsed += engine::Time::deltaTime()) {
        if (group) group->alpha = std::clamp(elapsed / fadeIn, 0.0f, 1.0f);
        co_await engine::NextFrame();
    }
    // The loop ends short of full alpha: with fadeIn 0.3 and frames of 0.15 seconds it sets 0 and
    // 0.5, then stops.
    if (group) group->alpha = 1;
    co_await engine::WaitForSeconds(hold);
    onComplete.Invoke();
}

}  // namespace com::Brackenlow::Logo
