#pragma once
#include <string>
#include <string_view>

namespace snortlock::backend {

// Text made safe for HTML: whatever a player or a title holds is shown as text, in an element
// or in a quoted attribute.
class Html {
public:
    static std::string Escape(std::string_view text);
    // A number with at most `decimals` places, for tables and charts.
    static std::string Number(double value, int decimals = 1);
    // "12.5 %" of part in whole, "–" when whole is 0.
    static std::string Percent(double part, double whole);
};

}  // namespace snortlock::backend
