/*
 * Runs the panel swap and the wipe that hides it. Transit starts a coroutine that calls
 * TransitOut, waits for the cover to close, hides the old panel and calls TransitIn. Both halves
 * tween the cutoff of materialInternal, which OnRenderImage uses to draw the frame. Input is
 * switched off in TransitOut and comes back when the tween of TransitIn completes, so the two
 * belong together.
 */
#include "kit/Transitions/Scripts/TransitionManager.h"

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Graphics.h"
#include "engine/render/WipeShader.h"
#include "engine/tween/Tweens.h"

namespace Tessarin::Transitions {

using engine::WipeShader;

ENGINE_COMPONENT(TransitionManager);

void TransitionManager::Reflect(engine::TypeBuilder<TransitionManager>& t) {
    t.Field("eventSystem", &TransitionManager::eventSystem)
        .Field("materialTransition", &TransitionManager::materialTransition)
        .Method("SetTransitionMode", &TransitionManager::SetTransitionMode);
}

void TransitionManager::Awake() {
    if (!instance_)
        instance_ = this;
    else
        engine::Destroy(&gameObject());
    if (materialTransition) {
        // Works on a copy, so the cutoff, color and texture set during wipes don't alter the
        // authored material.
        materialInternal = std::make_shared<engine::Material>(*materialTransition);
    } else {
        // Without a material the cutoff tween that gives input back would never run.
        engine::Log::Warning("TransitionManager -> No transition material set; using a plain wipe.");
        materialInternal = std::make_shared<engine::Material>(WipeShader::Create());
    }
    useTransitions = engine::PlayerPrefs::GetInt(PlayerPrefsKey, 0) == 1;
    // Cutoff 1 is fully covered and 0 fully clear, so with transitions on the screen starts
    // covered until a TransitIn opens it.
    materialInternal->SetFloat(WipeShader::Cutoff, useTransitions ? 1.0f : 0.0f);
}

void TransitionManager::SetTransitionMode(bool on) {
    useTransitions = on;
    materialInternal->SetFloat(WipeShader::Cutoff, on ? 1.0f : 0.0f);
    engine::PlayerPrefs::SetInt(PlayerPrefsKey, on ? 1 : 0);
    engine::PlayerPrefs::Save();
}

void TransitionManager::Transit(engine::GameObject* outGO, engine::GameObject* inGO, engine::Color outColor,
                                engine::Color inColor, float duration, engine::TexturePtr outTex,
                                engine::TexturePtr inTex) {
    // Each half gets half the time: a duration of 1 covers for 0.5 seconds and uncovers for 0.5.
    StartCoroutine(Transiting(outGO, inGO, outColor, inColor, duration / 2, std::move(outTex), std::move(inTex)));
}

void TransitionManager::SetPattern(engine::Color color, const engine::TexturePtr& texture) {
    if (texture) materialInternal->SetTexture(WipeShader::TransitionTex, texture);
    materialInternal->SetColor(WipeShader::ColorProperty, color);
}

void TransitionManager::TransitOut(engine::GameObject* panel, engine::Color color, float duration,
                                   engine::TexturePtr texture) {
    // Nothing here turns input back on; called by itself, this leaves it off until a TransitIn has
    // finished.
    if (eventSystem) eventSystem->SetEnabled(false);
    if (panel) panel->SetActive(true);
    SetPattern(color, texture);
    engine::Tweens::Float(materialInternal, WipeShader::Cutoff, 1, duration)->SetTarget(this);
}

void TransitionManager::TransitIn(engine::GameObject* panel, engine::Color color, float duration,
                                  engine::TexturePtr texture) {
    if (panel) panel->SetActive(true);
    SetPattern(color, texture);
    // The callback captures this reference instead of the manager, and checks it because the event
    // system may be gone when the tween ends.
    engine::Ref<engine::EventSystem> input = eventSystem;
    engine::Tweens::Float(materialInternal, WipeShader::Cutoff, 0, duration)
        ->SetTarget(this)
        .OnComplete([input] {
            if (input) input->SetEnabled(true);
        });
}

// Takes references where Transit takes raw pointers, because a panel may be destroyed during the
// wait.
engine::Routine TransitionManager::Transiting(engine::Ref<engine::GameObject> outGO, engine::Ref<engine::GameObject> inGO,
                                              engine::Color outColor, engine::Color inColor, float duration,
                                              engine::TexturePtr outTex, engine::TexturePtr inTex) {
    TransitOut(outGO.get(), outColor, duration, std::move(outTex));
    // Waits as long as the covering tween runs, so the old panel disappears and the new one
    // appears behind the closed cover.
    co_await engine::WaitForSeconds(duration);
    if (outGO) outGO->SetActive(false);
    TransitIn(inGO.get(), inColor, duration, std::move(inTex));
}

void TransitionManager::OnRenderImage(const engine::Bitmap& source, engine::Bitmap& destination) {
    // With the mode off the frame is copied unchanged, yet the tweens still run, so the panels
    // swap and input returns with the same timing.
    if (materialInternal && useTransitions)
        engine::Graphics::Blit(source, destination, materialInternal.get());
    else
        engine::Graphics::Blit(source, destination);
}

}  // namespace Tessarin::Transitions
