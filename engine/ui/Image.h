#pragma once
#include "engine/render/ImageDraw.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiAssets.h"

namespace engine {

// A sprite (or, without one, a plain rectangle of `color`) over the element's box: stretched,
// nine-sliced (the sprite's borders keep their size) or filled to `fillAmount` from an origin.
class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;  // simple and filled images keep the sprite's shape, fitted in the box
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    // OriginHorizontal, OriginVertical or Origin360 by method (render/ImageDraw.h).
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Sliced borders are drawn this many times smaller (larger when below 1).
    float pixelsPerUnitMultiplier = 1;

    void Draw(Painter& painter, const CanvasElement& element) override;

    static void Reflect(TypeBuilder<Image>& t);
};

template <>
struct EnumNames<ImageType> {
    static std::vector<std::pair<const char*, ImageType>> Get() {
        return {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}};
    }
};

template <>
struct EnumNames<FillMethod> {
    static std::vector<std::pair<const char*, FillMethod>> Get() {
        return {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
                {"Radial360", FillMethod::Radial360}};
    }
};

}  // namespace engine
