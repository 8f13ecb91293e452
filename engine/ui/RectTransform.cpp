/*
 * Places a rectangle relative to its parent's from anchors, pivot, offset and extra size. Layout
 * builds the box and its matrix, while the position accessors convert between anchoredPosition and
 * a point in the parent's space. Both go through AnchorPoint, so they agree on where the offset
 * starts.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/FieldCodec.h"

#include "engine/scene/GameObject.h"

namespace engine {

ENGINE_COMPONENT(RectTransform);

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("localEulerAngles", &RectTransform::localEulerAngles)
        .Field("localScale", &RectTransform::localScale);
}

Vector2 RectTransform::AnchorPoint(const Rect& parentRect) const {
    return {parentRect.x + parentRect.width * Mathf::LerpUnclamped(anchorMin.x, anchorMax.x, pivot.x),
            parentRect.y + parentRect.height * Mathf::LerpUnclamped(anchorMin.y, anchorMax.y, pivot.y)};
}

Vector3 RectTransform::localPosition() const {
    Vector2 p = AnchorPoint(ParentLayout(gameObject()).rect) + anchoredPosition;
    return {p.x, p.y, localPosition_.z};
}

// x and y are kept only as an offset from the present anchor point, so a later change of the
// parent's size can move the element.
void RectTransform::SetLocalPosition(Vector3 position) {
    anchoredPosition = Vector2{position.x, position.y} - AnchorPoint(ParentLayout(gameObject()).rect);
    localPosition_.z = position.z;
}

Rect RectTransform::rect() const { return WorldLayout().rect; }

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

RectLayout RectTransform::Layout(const RectLayout& parent) const {
    // With anchors 0 to 1, a parent 200 wide and sizeDelta.x of -20, w is 180; a pivot of 0.5 then
    // puts the left edge at -90.
    float w = parent.rect.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    float h = parent.rect.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    Rect own{-pivot.x * w, -pivot.y * h, w, h};
    return {own, parent.matrix * LocalMatrix(AnchorPoint(parent.rect) + anchoredPosition)};
}

}  // namespace engine
