/*
 * Converts clip numbers and times to text and back, and runs small timed UI effects. The
 * conversions keep no state. The button effects are built on DelayedCall: FlashHighlight schedules
 * several Highlight calls, and each of these schedules its own sprite swap. They return at once
 * with a duration the caller can wait for, so whatever they touch later is held in a Ref and
 * tested again when its time comes.
 */
#include "Assets/_Content/__Scripts/Utils.h"

#include <charconv>
#include <limits>

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Utf8.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"

namespace com::Brackenlow::Snortlock {
namespace {

// The float that DelayedCall's tweens run; its value is never read.
float delayedCallValue = 0;

// A fixed ASCII set: unlike std::isspace, it depends on no locale and takes negative char values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string Utils::GetPrankKey(std::int64_t key) {
    // Wraps at the top of the range, as the game's unchecked arithmetic does.
    const auto next = static_cast<std::int64_t>(static_cast<std::uint64_t>(key) + 1);
    return engine::Format("prank_{0,12:000000000000}", next);
}

// "prank_000000000042" leaves "000000000042", read as 42 and returned as 41. "praprank_nk_7"
// leaves "prank_7", which is no number, so the result is none.
std::optional<std::int32_t> Utils::GetPrankIndex(const std::string& key) {
    static constexpr std::string_view kPrefix = "prank_";
    // One pass, left to right: a prefix formed by a removal stays.
    std::string rest;
    for (std::size_t from = 0;;) {
        const auto at = key.find(kPrefix, from);
        rest.append(key, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) break;
        from = at + kPrefix.size();
    }

    std::size_t begin = 0, end = rest.size();
    while (begin < end && IsBlank(rest[begin])) ++begin;
    while (end > begin && IsBlank(rest[end - 1])) --end;
    // from_chars takes a '-' but not a '+'.
    if (end - begin > 1 && rest[begin] == '+' && rest[begin + 1] != '-') ++begin;
    std::int32_t number = 0;
    const auto [ptr, error] = std::from_chars(rest.data() + begin, rest.data() + end, number);
    // The number must use up the whole rest: "12a" stops early and "2147483648" is out of range,
    // so both give none.
    if (error != std::errc() || ptr != rest.data() + end || begin == end) return std::nullopt;
    // Subtracting 1 from the smallest value would overflow.
    if (number == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
    return number - 1;
}

std::string Utils::GetTimeStampAsString() { return GetTimeStampAsString(std::chrono::system_clock::now()); }

std::string Utils::GetTimeStampAsString(std::chrono::system_clock::time_point now) {
    return engine::FormatUtcTime("{0,4:0000}-{1,2:00}-{2,2:00}-{3,2:00}-{4,2:00}-{5,2:00}-{6,3:000}", now);
}

std::int64_t Utils::GetTimeStampAsLong() { return GetTimeStampAsLong(std::chrono::system_clock::now()); }

// 17 digits fit easily in 64 bits. The values sort by time but are no count of milliseconds: from
// 14:07:59.999 to 14:08:00.000 the number grows by 40001.
std::int64_t Utils::GetTimeStampAsLong(std::chrono::system_clock::time_point now) {
    const std::string digits = engine::FormatUtcTime("{0,4:0000}{1,2:00}{2,2:00}{3,2:00}{4,2:00}{5,2:00}{6,3:000}", now);
    std::int64_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

// The tween itself does nothing visible: SetDelay supplies the wait and OnComplete the call. No
// handle is returned, so the caller cannot cancel, and the action must cope with objects destroyed
// in the meantime.
void Utils::DelayedCall(float delay, std::function<void()> action) {
    engine::Tweens::To<float>([] { return delayedCallValue; }, [](const float& v) { delayedCallValue = v; }, delay, 0)
        ->SetDelay(delay)
        .OnComplete(std::move(action));
}

float Utils::Highlight(engine::Button* button, engine::SpritePtr to) {
    constexpr float Fade = 0.25f, Swap = 0.2f;
    // Without a button, or with a target graphic that is no Image, nothing is animated, yet the
    // same duration is returned.
    engine::Ref<engine::Image> image = button ? dynamic_cast<engine::Image*>(button->targetGraphic.get()) : nullptr;
    if (image) {
        engine::UiTweens::Fade(*image, 0, Fade);
        // The swap comes at 0.2 s, just before the 0.25 s fade-out would end; the fade-in starts
        // there, hence 0.2 + 0.25 as the total.
        DelayedCall(Swap, [image, to = std::move(to)] {
            if (!image) return;
            image->sprite = to;
            engine::UiTweens::Fade(*image, 1, Fade);
        });
    }
    return Swap + Fade;
}

float Utils::FlashHighlight(engine::Button* button, engine::SpritePtr spriteNormal, engine::SpritePtr spriteHighlight,
                            int flashes, float flashDuration) {
    engine::Ref<engine::Button> target = button;
    // The outer lambda may hold target by reference as it runs only within this call; the inner
    // one runs later and needs its own copy.
    auto highlightAt = [&target](float at, engine::SpritePtr sprite) {
        DelayedCall(at, [target, sprite = std::move(sprite)] {
            if (target) Highlight(target.get(), sprite);
        });
    };
    for (int i = 0; i < flashes; ++i) {
        highlightAt(static_cast<float>(i) * flashDuration, spriteHighlight);
        highlightAt(static_cast<float>(i + 1) * flashDuration, spriteNormal);
    }
    highlightAt(static_cast<float>(flashes) * flashDuration, spriteHighlight);
    return static_cast<float>(flashes + 1) * flashDuration;
}

// Label and text are taken by value because the coroutine outlives the call that starts it.
engine::Routine Utils::WriteTextCharByChar(engine::Ref<engine::TextGraphic> textLabel, std::string text, float wait) {
    const engine::Utf8::Decoded decoded = engine::Utf8::Decode(text);
    const std::size_t count = decoded.chars.size();
    if (count == 0) {
        if (textLabel) textLabel->text.clear();
        co_return;
    }
    const engine::WaitForSeconds step(wait);
    for (std::size_t shown = 1;; ++shown) {
        if (!textLabel) co_return;
        // Cuts at a character's end, not inside its bytes: "né" shows 1 byte, then 3.
        textLabel->text = text.substr(0, decoded.byteOffsets[shown]);
        if (shown == count) co_return;
        co_await step;
    }
}

}  // namespace com::Brackenlow::Snortlock
