#pragma once
#include <functional>
#include <vector>

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RectLayout.h"

namespace engine {

class Graphic;
class Painter;

// One graphic met while walking a canvas, with what its ancestors' canvas groups say.
struct CanvasElement {
    Graphic& graphic;
    const RectLayout& layout;
    float alpha;          // product of the canvas groups above it
    bool interactable;    // no canvas group above turns interaction off
    bool blocksRaycasts;  // no canvas group above lets taps through
    float pixelScale;     // target pixels per box unit (for text laid out at the drawn size)
};

// The root of a UI tree drawn over the screen: its reference resolution is scaled to fit the
// screen (the smaller of the two axis ratios, so the whole reference area stays visible and
// the spare axis grows). Children draw in hierarchy order, each over the ones before it.
class Canvas : public Component {
public:
    Vector2 referenceResolution{1080, 1920};
    int sortingOrder = 0;  // root canvases draw by this, then by creation

    // Target pixels per canvas unit.
    float scaleFactor() const;
    // The canvas rectangle in canvas units (at least the reference resolution on one axis).
    Vector2 size() const;
    RectLayout RootLayout() const;
    // True when no ancestor has a canvas: such canvases draw themselves.
    bool isRootCanvas() const;

    // Visits the active, enabled graphics below this canvas in drawing order.
    void Walk(const std::function<void(const CanvasElement&)>& visit) const;

    // Root canvases of active objects, in drawing order.
    static std::vector<Canvas*> RootCanvases();
    // Walks every root canvas in drawing order.
    static void WalkAll(const std::function<void(const CanvasElement&)>& visit);
    // Lays out and draws every root canvas onto a target the size of the Screen.
    static void DrawAll(Painter& painter);
    // Lays out every text now (line starts are then current), without drawing.
    static void ForceUpdateCanvases();

    static void Reflect(TypeBuilder<Canvas>& t);
};

}  // namespace engine
