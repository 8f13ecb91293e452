#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/FieldCodec.h"
#include "engine/ui/Image.h"

namespace Tessarin::Utilities {

// Small helpers of the kit: delayed calls, image highlights, time stamps and durations as
// text, short forms of large counts, flag emoji, the device identifier, quitting.
class Utils {
public:
    // Runs `action` once, `delay` seconds of the tween manager's (game) time from now.
    static void DelayedCall(float delay, std::function<void()> action);
    // Fades the image out over half of `duration`, gives it the colour `to` and fades it back
    // in over the other half. A destroyed image is left alone.
    static void Highlight(engine::Image* image, engine::Color to, float duration);
    // `flashes` highlights (highlight colour, then normal) of `flashDuration` each and a last
    // one, to the normal colour when `restoreNormal` is set; returns the seconds until the end.
    static float FlashHighlight(engine::Image* image, engine::Color colorNormal, engine::Color colorHighlight,
                                std::int32_t flashes, float flashDuration, bool restoreNormal);

    // The UTC time as yyyy-MM-dd-HH-mm-ss-fff, e.g. 2024-06-19-20-08-53-215.
    static std::string GetTimeStampAsString();
    // The same digits without the dashes as one number: yyyyMMddHHmmssfff.
    static std::int64_t GetTimeStampAsLong();

    // mm:ss and HH:mm:ss of a duration; larger units are dropped (3,725 s gives 02:05 and
    // 01:02:05). Seconds are rounded to the millisecond; a value that is no number or too large
    // for a duration counts as zero.
    static std::string GetMMSSTimeFromSeconds(float seconds);
    static std::string GetHHMMSSTimeFromSeconds(float seconds);

    // 12,345 gives 12.3K, 1,234,567 gives 1,234K, 12,345,678,901 gives 12.3B.
    static std::string MinifyLong(std::int64_t value);
    // The regional indicator pair of a two-letter country code ("de" gives the German flag).
    static std::string GetFlagEmoji(std::string_view country);

    // One value of an enum with registered names, picked uniformly; the default value for an
    // enum without names.
    template <class T>
    static T RandomEnumValue() {
        const auto values = engine::EnumNames<T>::Get();
        if (values.empty()) return T{};
        return values[engine::Random::Range(0, static_cast<int>(values.size()))].second;
    }

    // This installation's stable identifier.
    static std::string GetDeviceID();
};

}  // namespace Tessarin::Utilities
