#include "engine/window/WindowFit.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(WindowFit, TheWindowTakesTheLargestSizeOfItsShapeThatFitsTheUsableAreaCentred) {
    struct Case {
        const char* what;
        RectInt usable;
        WindowBorders borders;
        int width, height;
        bool fit;
        RectInt expected;
    };
    const Case cases[] = {
        // A laptop's 1366x768 with a 28-pixel panel and a 30-pixel title bar: 960 high would
        // start above the screen.
        {"laptop", {0, 0, 1366, 740}, {30, 0, 0, 0}, 540, 960, true, {483, 30, 399, 710}},
        {"full HD, panel on top", {0, 27, 1920, 1053}, {}, 540, 960, true, {664, 27, 592, 1053}},
        {"second display", {1920, 0, 2560, 1440}, {24, 2, 2, 2}, 540, 960, true, {2802, 24, 795, 1414}},
        {"narrow area: the width decides", {0, 0, 500, 2000}, {}, 540, 960, true, {0, 556, 499, 888}},
        {"landscape shape", {0, 0, 1366, 740}, {}, 960, 540, true, {25, 0, 1315, 740}},
        // A size asked for is kept, centred, its title bar on the screen even when too tall.
        {"asked size", {0, 0, 1366, 740}, {30, 0, 0, 0}, 540, 960, false, {413, 30, 540, 960}},
        {"asked size that fits", {0, 0, 1920, 1080}, {}, 540, 960, false, {690, 60, 540, 960}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitWindow(c.usable, c.borders, c.width, c.height, c.fit), c.expected) << c.what;
}

}  // namespace
}  // namespace engine
