/*
 * Reads a colour from a hex string or, through scene_detail::Components, from an array or object.
 */
#include "engine/scene/FieldCodec.h"

#include "engine/core/PercentDecode.h"

namespace engine {

void FieldCodec<Color>::Read(const nlohmann::json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        float c[4] = {1, 1, 1, 1};
        // "#FF8000" has 7 characters, so i runs from 0 to 2 and gives 1, 128/255 and 0, while c[3]
        // keeps its 1.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) ctx.Fail("bad hex digit in colour '" + s + "'");
            c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return;
    }
    static const char* keys[] = {"r", "g", "b", "a"};
    auto c = scene_detail::Components(v, keys, 4, ctx);
    // Components fills missing entries with 0, which would make a colour without alpha fully
    // transparent.
    if (v.is_array() && v.size() == 3) c[3] = 1.0f;
    if (v.is_object() && !v.contains("a")) c[3] = 1.0f;
    out = {c[0], c[1], c[2], c[3]};
}

}  // namespace engine
