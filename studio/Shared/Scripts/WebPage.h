#pragma once
#include <string>

namespace Tarn::Shared {

// Opens a store or web page from data the game was given (tables, identity records).
class WebPage {
public:
    // Only http and https addresses are handed to the platform, so a table entry can neither
    // name a local file nor pass itself off as an option of the opener. False when refused
    // (logged) or when nothing could open it.
    static bool Open(const std::string& url);
    static bool IsWebAddress(const std::string& url);
};

}  // namespace Tarn::Shared
