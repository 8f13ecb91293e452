#pragma once
#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// Fill origins, numbered as the image component stores them.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// One image widget to paint: a sprite (or a plain colour) over a local rectangle, placed on
// the target by `transform`. Plain data, filled by the UI each frame.
struct ImageDraw {
    const Sprite* sprite = nullptr;  // none or empty: the rectangle is filled with `color`
    Rect rect;                       // local space
    Matrix2D transform;              // local space -> target pixels
    Color32 color{255, 255, 255, 255};  // tint, straight alpha
    ImageType type = ImageType::Simple;
    // Sliced: local units per border texel (the canvas scale over the sprite's pixel density).
    float borderScale = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // OriginHorizontal / OriginVertical / Origin360 by method
    float fillAmount = 1;
    bool fillClockwise = true;
    FilterMode filter = FilterMode::Bilinear;
};

}  // namespace engine
