/*
 * Places scene objects by walking up their ancestors on each call, with no cached result. Angles
 * are summed along the chain. Layouts come from a recursion between WorldLayout and ParentLayout,
 * which climbs until a root canvas or the top of the hierarchy ends it and multiplies the matrices
 * on the way back.
 */
#include "engine/ui/Transform.h"

#include "engine/scene/FieldCodec.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_COMPONENT(Transform);

void Transform::Reflect(TypeBuilder<Transform>& t) {
    t.Field("localPosition", &Transform::localPosition_)
        .Field("localEulerAngles", &Transform::localEulerAngles)
        .Field("localScale", &Transform::localScale);
}

Transform* Transform::parent() const {
    // Ancestors without a transform are skipped, so a plain grouping object does not break the
    // chain.
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* t = p->GetComponent<Transform>()) return t;
    return nullptr;
}

Vector3 Transform::eulerAngles() const {
    Vector3 angles = localEulerAngles;
    for (Transform* p = parent(); p; p = p->parent()) angles = angles + p->localEulerAngles;
    return angles;
}

void Transform::SetEulerAngles(Vector3 angles) {
    Transform* p = parent();
    // Subtracting the ancestors' sum makes eulerAngles() give `angles` back: under parents adding
    // up to z = 30, asking for 90 stores 60.
    localEulerAngles = p ? angles - p->eulerAngles() : angles;
}

Matrix2D Transform::LocalMatrix(Vector2 position) const {
    return Matrix2D::Translation(position.x, position.y) * Matrix2D::Rotation(localEulerAngles.z) *
           Matrix2D::Scale(localScale.x, localScale.y);
}

RectLayout Transform::Layout(const RectLayout& parent) const {
    Vector3 p = localPosition();
    return {Rect{}, parent.matrix * LocalMatrix({p.x, p.y})};
}

RectLayout Transform::ParentLayout(const GameObject& object) {
    for (GameObject* p = object.parent(); p; p = p->parent()) {
        // The root canvas is tested before the transform, since its own RootLayout starts the
        // chain.
        if (auto* canvas = p->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return canvas->RootLayout();
        if (auto* t = p->GetComponent<Transform>()) return t->WorldLayout();
    }
    return {};
}

RectLayout Transform::WorldLayout() const {
    if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return canvas->RootLayout();
    return Layout(ParentLayout(gameObject()));
}

}  // namespace engine
