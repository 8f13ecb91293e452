/*
 * Records press, hover and selection as flags and turns them into a tint for the target graphic.
 * The event handlers only change flags; LateUpdate picks the colour from them. A derived class
 * that overrides LateUpdate has to call this one to keep the tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("colors", &Selectable::colors);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* group = o->GetComponent<CanvasGroup>(); group && group->enabled() && !group->interactable) return false;
    return true;
}

void Selectable::OnPointerDown(PointerEventData&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Selectable::OnDisable() {
    pressed_ = hovered_ = false;
    // White is the neutral tint, so the graphic is not left in its pressed or highlighted colour.
    if (auto* g = targetGraphic.get()) g->SetRendererColor(Color::White());
}

void Selectable::LateUpdate() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // The first match wins: a button held down while a group above is switched off shows
    // disabledColor, not pressedColor.
    Color tint = !IsInteractable() ? colors.disabledColor
                 : pressed_       ? colors.pressedColor
                 : hovered_       ? colors.highlightedColor
                 : selected_      ? colors.selectedColor
                                  : colors.normalColor;
    float k = colors.colorMultiplier;
    g->SetRendererColor({tint.r * k, tint.g * k, tint.b * k, tint.a * k});
}

}  // namespace engine
