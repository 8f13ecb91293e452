/*
 * Turns ad errors and ad formats into text for messages and request parameters.
 */
#include "engine/ads/AdTypes.h"

#include "engine/core/Format.h"

namespace engine::ads {

// A no-fill answer, for example, prints as "No fill (code 3)".
std::string AdError::ToString() const { return engine::Format("{0} (code {1})", message, code); }

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Banner: return "banner";
    }
    // Reached only by a value outside the enumerators.
    return "interstitial";
}

}  // namespace engine::ads
