#pragma once
#include "engine/core/Math.h"
#include "engine/render/Bitmap.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace engine {

class Painter;
class RectTransform;

// Base of everything a canvas draws. `color` is the authored tint; the renderer colour is a
// second tint owned by the UI itself (selectable state colours, alpha cross-fades), so
// animating one never fights the other.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // A panel that, while it is up (drawn at some size and taking taps), takes every tap that
    // misses what is drawn over it, so nothing behind it can be pressed.
    bool modal = false;

    // The element's rect transform, added when the object has no transform at all; nullptr
    // when it has a plain Transform (the graphic then draws in a zero-size box).
    RectTransform* rectTransform();

    const Color& rendererColor() const { return rendererColor_; }
    void SetRendererColor(Color c) { rendererColor_ = c; }
    float GetAlpha() const { return rendererColor_.a; }
    void SetAlpha(float alpha) { rendererColor_.a = alpha; }

    // Brings cached geometry (text layout) up to date for the element's current box.
    virtual void UpdateLayout(const CanvasElement& element) {}
    virtual void Draw(Painter& painter, const CanvasElement& element) = 0;
    // Whether a tap at `pixel` lands on this graphic (its box by default).
    virtual bool Raycast(Vector2 pixel, const CanvasElement& element) const { return element.layout.Contains(pixel); }

    static void Reflect(TypeBuilder<Graphic>& t);

protected:
    void Awake() override;
    // color x renderer colour x the canvas groups' alpha.
    Color32 DrawColor(const CanvasElement& element) const;
    // The largest part of `box` with the given width/height ratio, placed by the pivot.
    Rect FitAspect(const Rect& box, float aspect);

private:
    Color rendererColor_ = Color::White();
};

}  // namespace engine
