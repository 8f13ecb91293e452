/*
 * Walks UI trees in drawing order and hands each visible graphic its layout, combined group state
 * and pixel scale. Drawing, layout updates and the event system's raycasts share this walk, so
 * hits follow the drawn order. Root canvases are gathered afresh for each pass and sorted, then
 * descended depth first, with layout and group state passed from parent to child.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/FieldCodec.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Transform.h"

namespace engine {

ENGINE_COMPONENT(Canvas);

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution).Field("sortingOrder", &Canvas::sortingOrder);
}

// On a 540 by 1200 screen with a 1080 by 1920 reference the ratios are 0.5 and 0.625, so the scale
// is 0.5 and size() gives 1080 by 2400.
float Canvas::scaleFactor() const {
    float rx = referenceResolution.x > 0 ? Screen::width() / referenceResolution.x : 1;
    float ry = referenceResolution.y > 0 ? Screen::height() / referenceResolution.y : 1;
    float s = std::min(rx, ry);
    // A zero-size screen would give 0; falling back to 1 keeps size() from dividing by zero.
    return s > 0 && std::isfinite(s) ? s : 1;
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {Screen::width() / s, Screen::height() / s};
}

RectLayout Canvas::RootLayout() const {
    float s = scaleFactor();
    Vector2 sz = size();
    return {Rect{-sz.x / 2, -sz.y / 2, sz.x, sz.y},
            Matrix2D{s, 0, 0, -s, Screen::width() * 0.5f, Screen::height() * 0.5f}};
}

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

namespace {

struct WalkState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// The state is taken by value, so a group affects its own subtree and not its siblings.
void WalkObject(const GameObject& object, const RectLayout& parent, WalkState state, bool root, const Canvas& canvas,
                const std::function<void(const CanvasElement&)>& visit) {
    if (!object.activeSelf()) return;
    RectLayout layout = parent;
    if (root) layout = canvas.RootLayout();
    else if (auto* t = object.GetComponent<Transform>()) layout = t->Layout(parent);
    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->enabled()) {
        state.alpha *= Mathf::Clamp01(group->alpha);
        state.interactable = state.interactable && group->interactable;
        state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    }
    // The y flip makes the determinant negative, hence the absolute value; a uniform scale of 0.5
    // gives 0.25, whose root is 0.5 again.
    float pixelScale = std::sqrt(std::abs(layout.matrix.Determinant()));
    // The element refers to this call's local layout, so a visitor must not keep it.
    for (const auto& component : object.Components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->enabled() && graphic->IsAlive())
            visit({*graphic, layout, state.alpha, state.interactable, state.blocksRaycasts, pixelScale});
    // Nested canvases are walked here as ordinary objects, which is why RootCanvases leaves them
    // out.
    for (const GameObject* child : object.children()) WalkObject(*child, layout, state, false, canvas, visit);
}

}  // namespace

void Canvas::Walk(const std::function<void(const CanvasElement&)>& visit) const {
    if (!isActiveAndEnabled()) return;
    WalkObject(gameObject(), {}, {}, true, *this, visit);
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> roots;
    if (!Runtime::HasCurrent()) return roots;
    for (Canvas* c : Runtime::Current().FindObjectsOfType<Canvas>())
        if (c->enabled() && c->isRootCanvas()) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void Canvas::WalkAll(const std::function<void(const CanvasElement&)>& visit) {
    for (Canvas* canvas : RootCanvases()) canvas->Walk(visit);
}

void Canvas::DrawAll(Painter& painter) {
    WalkAll([&](const CanvasElement& e) {
        e.graphic.UpdateLayout(e);
        e.graphic.Draw(painter, e);
    });
}

void Canvas::ForceUpdateCanvases() {
    WalkAll([](const CanvasElement& e) { e.graphic.UpdateLayout(e); });
}

}  // namespace engine
