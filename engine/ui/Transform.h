#pragma once
#include "engine/core/Math.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RectLayout.h"

namespace engine {

// Position, rotation and scale of a scene object relative to its parent (the nearest ancestor
// with a transform). Drawing is 2D: the z rotation turns the element counter-clockwise on
// screen, x and y scale it; the other axes are kept for callers that tween them.
class Transform : public Component {
public:
    Vector3 localEulerAngles{0, 0, 0};
    Vector3 localScale{1, 1, 1};

    virtual Vector3 localPosition() const { return localPosition_; }
    virtual void SetLocalPosition(Vector3 position) { localPosition_ = position; }

    // World rotation: the local angles added up the parent chain.
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 angles);

    // The nearest ancestor with a transform, or nullptr.
    Transform* parent() const;

    // Where this element lies given its parent's layout.
    virtual RectLayout Layout(const RectLayout& parent) const;
    // The same, with the parent chain resolved up to the root canvas.
    RectLayout WorldLayout() const;
    // The layout that the children of `object`'s parent are placed in.
    static RectLayout ParentLayout(const GameObject& object);

    static void Reflect(TypeBuilder<Transform>& t);

protected:
    // Local space -> parent space, for the pivot placed at `position`.
    Matrix2D LocalMatrix(Vector2 position) const;

    Vector3 localPosition_{0, 0, 0};
};

}  // namespace engine
