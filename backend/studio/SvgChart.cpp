/*
 * Builds one SVG element as text: the root with its accessible title, a base line, then a group
 * per bar holding the hover title, rectangle, value and slanted label. A first pass over the bars
 * finds the highest value, which sets the scale for the second pass that draws them. Nothing is
 * kept between calls.
 */
#include "backend/studio/SvgChart.h"

#include <algorithm>

#include "backend/studio/Html.h"

namespace snortlock::backend {

std::string SvgChart::Bars(const std::string& title, const std::vector<Bar>& bars, int height) {
    const int barWidth = 24, gap = 6, top = 16, bottom = 46;
    // Room on the right for the last label, which leans out past its bar.
    const int width = std::max<int>(120, static_cast<int>(bars.size()) * (barWidth + gap) + gap + 24);
    double highest = 0;
    for (const Bar& bar : bars) highest = std::max(highest, bar.value);
    // At the default height of 160 the plot is 98 high and its base line lies at y 114.
    const double plot = height - top - bottom;
    // Never drawn larger than one and a half times its own size, however wide the screen.
    std::string svg = "<svg class=\"chart\" role=\"img\" style=\"max-width:" + std::to_string(width * 3 / 2) +
                      "px\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\" preserveAspectRatio=\"xMinYMin meet\"><title>" + Html::Escape(title) +
                      "</title>";
    svg += "<line x1=\"0\" y1=\"" + std::to_string(height - bottom) + "\" x2=\"" + std::to_string(width) + "\" y2=\"" +
           std::to_string(height - bottom) + "\" class=\"axis\"/>";
    int x = gap;
    for (const Bar& bar : bars) {
        // With 10 the highest, a 5 gets h 49 and y 65 at the default height. When no value is
        // above 0 the bars are flat, which also avoids dividing by zero.
        double h = highest > 0 ? plot * bar.value / highest : 0;
        double y = height - bottom - h;
        std::string value = Html::Number(bar.value);
        svg += "<g><title>" + Html::Escape(bar.label) + ": " + value + "</title><rect x=\"" + std::to_string(x) +
               "\" y=\"" + Html::Number(y, 1) + "\" width=\"" + std::to_string(barWidth) + "\" height=\"" +
               Html::Number(h, 1) + "\"/>";
        svg += "<text x=\"" + std::to_string(x + barWidth / 2) + "\" y=\"" + Html::Number(y - 3, 1) +
               "\" class=\"value\">" + value + "</text>";
        // The rotation names the label's own anchor as its centre; without it the text would turn
        // about the origin of the drawing and land elsewhere.
        svg += "<text x=\"" + std::to_string(x + barWidth / 2) + "\" y=\"" + std::to_string(height - bottom + 12) +
               "\" class=\"label\" transform=\"rotate(30 " + std::to_string(x + barWidth / 2) + " " +
               std::to_string(height - bottom + 12) + ")\">" + Html::Escape(bar.label) + "</text></g>";
        x += barWidth + gap;
    }
    return svg + "</svg>";
}

}  // namespace snortlock::backend
