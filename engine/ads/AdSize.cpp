/*
 * Picks a banner height from its width: 15% kept within 50 to 90 in portrait or square, 7% within
 * 32 to 50 in landscape, so 400 gives 60 or 32.
 */
#include "engine/ads/AdSize.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Screen.h"

namespace engine::ads {

AdSize AdSize::CurrentOrientationAnchoredAdaptive(int width) {
    width = std::max(width, 0);
    bool portrait = Screen::height() >= Screen::width();
    int height = portrait ? std::clamp(static_cast<int>(std::lround(width * 0.15)), 50, 90)
                          : std::clamp(static_cast<int>(std::lround(width * 0.07)), 32, 50);
    return {width, height};
}

}  // namespace engine::ads
