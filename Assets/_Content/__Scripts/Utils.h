#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/routines/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextGraphic.h"
#include "engine/ui/UiAssets.h"

namespace com::Brackenlow::Snortlock {

// Small helpers of the challenge core: clip keys, time stamps, quitting.
class Utils {
public:
    // "prank_" and key + 1 in 12 digits: 0 gives prank_000000000001.
    static std::string GetPrankKey(std::int64_t key);
    // The inverse of GetPrankKey: every "prank_" removed, the rest read as a decimal 32-bit
    // integer (blanks around it and a sign allowed), minus 1. None when the rest is no such
    // number, where a stray key must not stop the game.
    static std::optional<std::int32_t> GetPrankIndex(const std::string& key);

    // The UTC time as yyyy-MM-dd-HH-mm-ss-fff, e.g. 2024-03-05-14-07-09-042.
    static std::string GetTimeStampAsString();
    static std::string GetTimeStampAsString(std::chrono::system_clock::time_point now);
    // The same digits without the dashes as one number: yyyyMMddHHmmssfff.
    static std::int64_t GetTimeStampAsLong();
    static std::int64_t GetTimeStampAsLong(std::chrono::system_clock::time_point now);

    // Runs `action` once, `delay` seconds of the tween manager's (scaled) time from now.
    static void DelayedCall(float delay, std::function<void()> action);
    // Fades the button's image out, gives it the sprite `to` after 0.2 s and fades it back in;
    // returns 0.45, the seconds until it is done.
    static float Highlight(engine::Button* button, engine::SpritePtr to);
    // `flashes` highlights of `flashDuration` each (highlight, then normal), and a last
    // highlight; returns (flashes + 1) x flashDuration.
    static float FlashHighlight(engine::Button* button, engine::SpritePtr spriteNormal, engine::SpritePtr spriteHighlight,
                                int flashes, float flashDuration);
    // Typewriter: shows 1 character of `text`, then one more after each `wait` seconds, and
    // ends as soon as the whole text shows. Characters are Unicode code points.
    static engine::Routine WriteTextCharByChar(engine::Ref<engine::TextGraphic> textLabel, std::string text, float wait);

};

}  // namespace com::Brackenlow::Snortlock
