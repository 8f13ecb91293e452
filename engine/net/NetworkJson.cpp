/*
 * Counts open brackets in one pass before the parser sees the text, so a document nested too deep
 * is refused without building a tree from it.
 */
#include "engine/net/NetworkJson.h"

namespace engine::net {

bool WithinJsonDepth(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and brackets
            // after it stay uncounted.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

nlohmann::json ParseNetworkJson(std::string_view text) {
    if (!WithinJsonDepth(text)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace engine::net
