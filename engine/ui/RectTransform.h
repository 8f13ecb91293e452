#pragma once
#include "engine/ui/Transform.h"

namespace engine {

// A UI element's rectangle: anchors (fractions of the parent's rectangle), a pivot (fraction
// of its own), the pivot's offset from the anchor point and the size beyond the anchors'
// span. Coordinates are canvas units with y up, as the reference resolution counts them.
class RectTransform : public Transform {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The pivot's position in the parent's space; setting it moves anchoredPosition.
    Vector3 localPosition() const override;
    void SetLocalPosition(Vector3 position) override;

    // Its rectangle in its own space (origin at the pivot), from the current parent.
    Rect rect() const;
    // Anchors spread over the whole parent with no margin.
    void Stretch();

    RectLayout Layout(const RectLayout& parent) const override;

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    Vector2 AnchorPoint(const Rect& parentRect) const;
};

}  // namespace engine
