/*
 * Runs the rate-or-share prompt between two clips and gives control back to GameController when it
 * is closed. Show and Close each start a routine that plays the animations, with the shown flag
 * making sure that one showing leads to one continuation. GameController's Tween and Transit start
 * the animations, and their results serve as wait times in seconds.
 */
#include "Assets/_Content/__Scripts/RateShareManager.h"

#include <algorithm>
#include <utility>

#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/ShareManager.h"
#include "engine/core/Log.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/scene/FieldCodec.h"
#include "kit/DoTween Extra/Scripts/DoTweenExtra.h"
#include "kit/DoTween Extra/Scripts/Transition.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "studio/Shared/Scripts/WebPage.h"

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(RateShareManager);

void RateShareManager::Reflect(engine::TypeBuilder<RateShareManager>& t) {
    t.Field("tweenInMessage", &RateShareManager::tweenInMessage)
        .Field("tweenOutMessage", &RateShareManager::tweenOutMessage)
        .Field("transitionInOptions3Down", &RateShareManager::transitionInOptions3Down)
        .Field("transitionOutOptions3Down", &RateShareManager::transitionOutOptions3Down)
        .Method("Show", &RateShareManager::Show)
        .Method("Close", &RateShareManager::Close)
        .Method("Share", &RateShareManager::Share)
        .Method("Rate", &RateShareManager::Rate);
}

void RateShareManager::Show() {
    engine::Log::Info("RateShareManager -> Asking to rate or share");
    shown = true;
    StartCoroutine(Showing());
}

void RateShareManager::Close() {
    // Reads and clears the flag in one step, so a double press on close starts Hiding once.
    if (!std::exchange(shown, false)) return;
    StartCoroutine(Hiding());
}

void RateShareManager::Share() {
    engine::realtime::Analytics::DefaultInstance().LogEvent("custom_rate_share", "action", "share");
    if (auto* share = ShareManager::Instance()) share->Share();
}

void RateShareManager::Rate() {
    engine::realtime::Analytics::DefaultInstance().LogEvent("custom_rate_share", "action", "rate");
    Tarn::Shared::WebPage::Open(Tarn::Shared::GameConfigManager::Running().Link());
}

engine::Routine RateShareManager::Showing() {
    // The message finishes arriving before the buttons start to come in.
    co_await engine::WaitForSeconds(GameController::Tween(tweenInMessage));
    co_await engine::WaitForSeconds(GameController::Transit(transitionInOptions3Down));
}

engine::Routine RateShareManager::Hiding() {
    float message = GameController::Tween(tweenOutMessage);
    float options = GameController::Transit(transitionOutOptions3Down);
    // Both animations are already running, so only the longer one is waited for.
    co_await engine::WaitForSeconds(std::max(message, options));
    // Passing true skips the rate and ad gates, so the player goes on to a clip unless an update
    // is pending.
    if (auto* controller = GameController::Instance()) controller->NextPrank(true);
}

}  // namespace com::Brackenlow::Snortlock
