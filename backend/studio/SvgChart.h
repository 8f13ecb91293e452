#pragma once
#include <string>
#include <vector>

namespace snortlock::backend {

// Bar charts drawn by the server as inline SVG: no script, no library, and they scale to the
// width of a phone.
class SvgChart {
public:
    struct Bar {
        std::string label;
        double value = 0;
    };
    // `title` is the chart's accessible name; labels and title are escaped here.
    static std::string Bars(const std::string& title, const std::vector<Bar>& bars, int height = 160);
};

}  // namespace snortlock::backend
