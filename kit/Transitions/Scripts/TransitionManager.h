#pragma once
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/routines/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/window/IRenderImageHook.h"
#include "kit/Transitions/Scripts/MaterialFieldCodec.h"

namespace Tessarin::Transitions {

// Swaps one panel for another behind a full-screen wipe: after the frame is drawn it passes
// through a copy of the transition material whose "_Cutoff" is tweened 0 -> 1 (covering) and
// back to 0 (uncovering). Input is blocked from the start of the wipe until it has uncovered.
// Whether the wipe is drawn is a stored mode; the panels swap either way.
class TransitionManager : public engine::Component, public engine::IRenderImageHook {
public:
    static inline const std::string PlayerPrefsKey = "TRANSITION_MODE";
    static TransitionManager* Instance() { return instance_.get(); }

    engine::Ref<engine::EventSystem> eventSystem;
    std::shared_ptr<engine::Material> materialTransition;
    std::shared_ptr<engine::Material> materialInternal;
    bool useTransitions = false;

    void SetTransitionMode(bool useTransitions);
    // The whole swap takes `duration`: half to cover, half to uncover. Any argument may be
    // absent; a texture not given keeps the previous pattern.
    void Transit(engine::GameObject* outGO, engine::GameObject* inGO, engine::Color outColor, engine::Color inColor,
                 float duration, engine::TexturePtr outTex, engine::TexturePtr inTex);
    void TransitOut(engine::GameObject* panel, engine::Color color, float duration, engine::TexturePtr texture);
    void TransitIn(engine::GameObject* panel, engine::Color color, float duration, engine::TexturePtr texture);

    void OnRenderImage(const engine::Bitmap& source, engine::Bitmap& destination) override;

    static void Reflect(engine::TypeBuilder<TransitionManager>& t);

protected:
    void Awake() override;

private:
    engine::Routine Transiting(engine::Ref<engine::GameObject> outGO, engine::Ref<engine::GameObject> inGO,
                               engine::Color outColor, engine::Color inColor, float duration,
                               engine::TexturePtr outTex, engine::TexturePtr inTex);
    void SetPattern(engine::Color color, const engine::TexturePtr& texture);

    static inline engine::Ref<TransitionManager> instance_;
};

}  // namespace Tessarin::Transitions
