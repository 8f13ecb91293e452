#pragma once
#include "engine/render/Bitmap.h"

namespace engine {

// Implemented by a component that passes the whole rendered frame through an image pass
// (a full-screen material, say) after the UI is drawn. Active, enabled components that
// implement it run in creation order, each reading the previous one's output. `destination`
// has the size of `source` and must be written whole (Graphics::Blit does).
class IRenderImageHook {
public:
    virtual ~IRenderImageHook() = default;
    virtual void OnRenderImage(const Bitmap& source, Bitmap& destination) = 0;
};

}  // namespace engine
