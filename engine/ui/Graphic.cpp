/*
 * Multiplies a graphic's tints into its drawn colour, fits shapes into a box and supplies a
 * missing transform.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/FieldCodec.h"

#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget).Field("modal", &Graphic::modal);
}

// Called only to add the missing transform.
void Graphic::Awake() { rectTransform(); }

RectTransform* Graphic::rectTransform() {
    auto* t = GetComponent<Transform>();
    if (!t) return gameObject().AddComponent<RectTransform>();
    return dynamic_cast<RectTransform*>(t);
}

Color32 Graphic::DrawColor(const CanvasElement& element) const {
    Color c = color * rendererColor_;
    c.a *= element.alpha;
    return ToColor32(c);
}

Rect Graphic::FitAspect(const Rect& box, float aspect) {
    // The negated test also catches NaN; an empty box would divide by zero below.
    if (!(aspect > 0) || box.width <= 0 || box.height <= 0) return box;
    RectTransform* t = rectTransform();
    Vector2 pivot = t ? t->pivot : Vector2{0.5f, 0.5f};
    Rect r = box;
    // A 200x100 box with aspect 1 gives width 100, moved right by 50 at pivot 0.5.
    if (box.width / box.height > aspect) {
        r.width = box.height * aspect;
        r.x = box.x + (box.width - r.width) * pivot.x;
    } else {
        r.height = box.width / aspect;
        r.y = box.y + (box.height - r.height) * (1 - pivot.y);  // the box is y down, the pivot y up
    }
    return r;
}

}  // namespace engine
