#pragma once
#include <string>
#include <vector>

namespace engine {

// One of a component's own texts in another language, for the platform's parts that follow the
// player's language without the game's localisation behind them.
struct Translation {
    std::string language;
    std::string text;
    std::string translated;
    template <class B>
    static void Reflect(B& b) {
        b.Field("language", &Translation::language).Field("text", &Translation::text).Field("translated", &Translation::translated);
    }
};

// `text` in `language` when a translation has it, else `text` itself.
inline const std::string& Translate(const std::vector<Translation>& translations, const std::string& language,
                                    const std::string& text) {
    for (const Translation& t : translations)
        if (t.language == language && t.text == text) return t.translated;
    return text;
}

}  // namespace engine
