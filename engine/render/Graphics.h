#pragma once
#include "engine/render/Bitmap.h"

namespace engine {

class Material;

class Graphics {
public:
    // Copies `source` into `target`, resizing the target to match.
    static void Copy(const Bitmap& source, Bitmap& target);
    // Passes the frame through the material's pixel program (a plain copy without a material
    // or shader). Source and target may be the same bitmap: the after-render hook runs in place.
    static void Blit(const Bitmap& source, Bitmap& target, const Material* material = nullptr);
};

}  // namespace engine
