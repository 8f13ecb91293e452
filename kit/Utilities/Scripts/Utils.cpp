/*
 * Implements the kit's stateless helpers for timing, image effects and text. The image effects
 * build on one another: FlashHighlight schedules calls of Highlight through DelayedCall, and
 * Highlight uses DelayedCall again for its second half. The duration texts share ToSpan, and
 * MinifyLong picks the unit that Minified then formats.
 */
#include "kit/Utilities/Scripts/Utils.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/app/DeviceIdentity.h"
#include "engine/core/Format.h"
#include "engine/core/Utf8.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"

namespace Tessarin::Utilities {
namespace {

// The float that DelayedCall's tweens run; its value is never read.
float delayedCallValue = 0;

struct Span {
    std::int64_t hours, minutes, seconds;
};

// The components of a duration, as a time span made from seconds keeps them.
Span ToSpan(float seconds) {
    // For 90,061.5 s the total is 90,061,500 ms: 25 hours % 24 = 1, 1,501 minutes % 60 = 1 and
    // 90,061 seconds % 60 = 1, so the full day is dropped. For a negative duration each part that
    // is not zero is negative.
    const double ms = std::round(static_cast<double>(seconds) * 1000.0);
    // Casting a double outside the 64-bit range is undefined, so the limit sits just under the
    // largest value, about 9.22e18.
    const bool representable = std::isfinite(ms) && std::fabs(ms) < 9.2e18;
    const std::int64_t total = representable ? static_cast<std::int64_t>(ms) : 0;
    return {(total / 3600000) % 24, (total / 60000) % 60, (total / 1000) % 60};
}

// From 100 units on, integer division drops the rest, so 999,999 gives 999K. Below that the value
// is rounded to one decimal and a zero decimal is left out: 20,000 gives 20K.
std::string Minified(std::int64_t value, std::int64_t unit, char suffix) {
    // Below 10 units of the next size up the short form keeps one decimal.
    if (value >= 100 * unit) return engine::Format("{0:#,0}", value / unit) + suffix;
    return engine::Format("{0:0.#}", static_cast<double>(value) / static_cast<double>(unit)) + suffix;
}

}  // namespace

void Utils::DelayedCall(float delay, std::function<void()> action) {
    // The tween serves only as a timer: its start delay does the waiting and its completion runs
    // the action.
    engine::Tweens::To<float>([] { return delayedCallValue; }, [](const float& v) { delayedCallValue = v; }, delay, 0)
        ->SetDelay(delay)
        .OnComplete(std::move(action));
}

void Utils::Highlight(engine::Image* image, engine::Color to, float duration) {
    if (!image) return;
    engine::Ref<engine::Image> target = image;
    engine::UiTweens::CrossFadeAlpha(*image, 0, duration * 0.5f);
    // The colour changes between the two fades, when the image has faded out, so the switch itself
    // is not seen. The Ref is tested again because the image may be destroyed in the meantime.
    DelayedCall(duration * 0.5f, [target, to, duration] {
        if (!target) return;
        target->color = to;
        engine::UiTweens::CrossFadeAlpha(*target, 1, duration * 0.5f);
    });
}

float Utils::FlashHighlight(engine::Image* image, engine::Color colorNormal, engine::Color colorHighlight,
                            std::int32_t flashes, float flashDuration, bool restoreNormal) {
    engine::Ref<engine::Image> target = image;
    // The outer lambda may capture by reference because it is called only within this function;
    // the inner one runs later and so holds copies.
    auto highlightAt = [&](float at, engine::Color to) {
        DelayedCall(at, [target, to, flashDuration] { Highlight(target.get(), to, flashDuration); });
    };
    for (std::int32_t i = 0; i < flashes; ++i) {
        highlightAt(flashDuration * static_cast<float>(i), colorHighlight);
        highlightAt(flashDuration * static_cast<float>(i + 1), colorNormal);
    }
    highlightAt(flashDuration * static_cast<float>(flashes), restoreNormal ? colorNormal : colorHighlight);
    // The last highlight starts after `flashes` durations and lasts one more: 3 flashes of 0.5 s
    // start it at 1.5 s and return 2 s.
    return flashDuration * static_cast<float>(flashes + 1);
}

std::string Utils::GetTimeStampAsString() {
    return engine::FormatUtcTime("{0,4:0000}-{1,2:00}-{2,2:00}-{3,2:00}-{4,2:00}-{5,2:00}-{6,3:000}",
                                 std::chrono::system_clock::now());
}

std::int64_t Utils::GetTimeStampAsLong() {
    const std::string digits = engine::FormatUtcTime("{0,4:0000}{1,2:00}{2,2:00}{3,2:00}{4,2:00}{5,2:00}{6,3:000}",
                                                     std::chrono::system_clock::now());
    // The 17 digits fit into 64 bits, which hold any number of 18 digits. The number stays 0 if
    // the text does not parse.
    std::int64_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

std::string Utils::GetMMSSTimeFromSeconds(float seconds) {
    const Span span = ToSpan(seconds);
    return engine::Format("{0,2:00}:{1,2:00}", span.minutes, span.seconds);
}

std::string Utils::GetHHMMSSTimeFromSeconds(float seconds) {
    const Span span = ToSpan(seconds);
    return engine::Format("{0,2:00}:{1,2:00}:{2,2:00}", span.hours, span.minutes, span.seconds);
}

std::string Utils::MinifyLong(std::int64_t value) {
    // A unit is used from ten of it upward, and the largest is tried first: 9,999 stays in full
    // and 9,999,999 gives 9,999K. Negative values pass all three tests and are written in full.
    constexpr std::int64_t Thousand = 1000, Million = 1000000, Billion = 1000000000;
    if (value >= 10 * Billion) return Minified(value, Billion, 'B');
    if (value >= 10 * Million) return Minified(value, Million, 'M');
    if (value >= 10 * Thousand) return Minified(value, Thousand, 'K');
    return engine::Format("{0:#,0}", value);
}

std::string Utils::GetFlagEmoji(std::string_view country) {
    constexpr char32_t RegionalOffset = 127397;  // 'A' + this is REGIONAL INDICATOR SYMBOL LETTER A
    std::string flag;
    // For "de", 'd' becomes 'D' (68) and 68 + 127397 is U+1F1E9; 'e' gives U+1F1EA. Neither the
    // length nor the kind of character is checked, so other characters are shifted as well.
    auto append = [&flag](char32_t unit) {
        if (unit >= 'a' && unit <= 'z') unit -= 'a' - 'A';
        engine::Utf8::Append(flag, unit + RegionalOffset);
    };
    // Each UTF-16 unit of the text is shifted, as the text's own encoding holds it.
    for (char32_t c : engine::Utf8::Decode(country).chars) {
        if (c < 0x10000) {
            append(c);
        } else {
            // A character above U+FFFF is split into its surrogate pair: U+1F600 leaves 0xF600,
            // whose upper bits give 0xD83D and whose low ten bits give 0xDE00.
            append(0xD800 + ((c - 0x10000) >> 10));
            append(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return flag;
}

std::string Utils::GetDeviceID() { return engine::DeviceIdentity::Get(); }

}  // namespace Tessarin::Utilities
