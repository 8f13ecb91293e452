/*
 * Gives the ad managers their unit ids and requests, paces loads that keep failing, and turns
 * flags set in ad callbacks into events. The back-off is asked and fed with unscaled time
 * throughout, so its waits do not follow the game's time scale.
 */
#include "kit/Ad Management/Scripts/AdManagerSupport.h"

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "kit/Ad Management/Scripts/AdsAgent.h"

namespace Tessarin::AdManagement::AdManagerSupport {

std::string UnitInForce(const std::string& production, const char* sample) {
    return AdsAgent::UsesSampleUnits() ? sample : production;
}

engine::ads::AdRequest KeywordRequest(const char* kind) {
    engine::ads::AdRequest request;
    request.keywords.insert(engine::Format("{0}_{1}_{2}", kind, engine::Application::productName(), engine::Application::platform()));
    return request;
}

bool LoadBackoff::Ready() const { return backoff_.Ready(engine::Time::unscaledTime()); }

double LoadBackoff::Remaining() const { return backoff_.Remaining(engine::Time::unscaledTime()); }

void LoadBackoff::Failed(const std::string& line) {
    // Fail records every failure; its result only decides whether this one is logged.
    if (backoff_.Fail(engine::Time::unscaledTime())) engine::Log::Error(line + backoff_.StreakNote());
}

void RaiseWhenSet(bool& flag, engine::StaticEvent<>& event) {
    if (!flag) return;
    // Cleared before raising, so a handler that sets the flag again gets another raise. Without
    // listeners the flag is still used up, and a later subscriber does not hear of an old event.
    flag = false;
    if (event.Count() > 0) event.Raise();
}

}  // namespace Tessarin::AdManagement::AdManagerSupport
