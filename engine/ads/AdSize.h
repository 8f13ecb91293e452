#pragma once

namespace engine::ads {

// A banner's size in device-independent units.
struct AdSize {
    int width = 320;
    int height = 50;

    // The banner of the given width that suits an anchored strip in the screen's current
    // orientation: taller on a portrait screen, slimmer on a landscape one.
    static AdSize CurrentOrientationAnchoredAdaptive(int width);
    friend bool operator==(const AdSize&, const AdSize&) = default;
};

// Where a banner sits in the safe area.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

}  // namespace engine::ads
