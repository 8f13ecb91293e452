/*
 * Keeps a value in range and mirrors it in the anchors of the fill and handle rectangles. A press
 * or drag becomes a fraction of the area along the axis, then a value, and ends in Set, which
 * clamps, stores, refreshes the anchors and notifies. LateUpdate repeats the refresh, so limits or
 * a direction changed directly show up too.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace engine {

ENGINE_COMPONENT(Slider);

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Inherit<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue);
}

float Slider::Clamp(float value) const {
    // NaN has to be replaced first, since std::clamp would let it through.
    if (!std::isfinite(value)) value = minValue;
    // The limits are sorted because std::clamp needs lo <= hi, and minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value = std::clamp(value, lo, hi);
    return wholeNumbers ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
    float clamped = Clamp(value);
    bool changed = clamped != value_;
    // Stored before the event fires, so a listener reads the new value, and setting that same
    // value again from there fires nothing.
    value_ = clamped;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Swapped limits work too: minValue 10, maxValue 0 and value 4 give -6 / -10 = 0.6.
    return Mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float normalized) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, normalized)); }

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int axis = Vertical() ? 1 : 0;
    auto set = [](Vector2& v, int i, float x) { (i == 0 ? v.x : v.y) = x; };
    if (auto* fill = fillRect.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        // At n = 0.25 a reversed fill spans anchors 0.75 to 1, a forward one 0 to 0.25.
        if (Reversed()) set(lo, axis, 1 - n);
        else set(hi, axis, n);
        fill->anchorMin = lo, fill->anchorMax = hi;
    }
    if (auto* handle = handleRect.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        float at = Reversed() ? 1 - n : n;
        set(lo, axis, at), set(hi, axis, at);
        handle->anchorMin = lo, handle->anchorMax = hi;
    }
}

void Slider::SetFromPointer(Vector2 position) {
    // The area the fill and the handle move in: their parent, else the slider itself.
    Transform* area = nullptr;
    if (auto* fill = fillRect.get()) area = fill->parent();
    else if (auto* handle = handleRect.get()) area = handle->parent();
    if (!area) area = GetComponent<Transform>();
    if (!area) return;
    RectLayout layout = area->WorldLayout();
    // A collapsed area has no length to divide by, so the value stays as it was.
    if (layout.rect.width <= 0 || layout.rect.height <= 0) return;
    Vector2 p = layout.ToBox(position);
    // Box y runs down while a vertical slider counts up: p.y = 30 in a height of 120 gives 0.75,
    // or 0.25 once reversed.
    float n = Vertical() ? 1 - p.y / layout.rect.height : p.x / layout.rect.width;
    SetNormalizedValue(Reversed() ? 1 - Mathf::Clamp01(n) : Mathf::Clamp01(n));
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

}  // namespace engine
