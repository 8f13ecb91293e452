#pragma once
#include <string>
#include <vector>

#include "kit/Arabic Support/Scripts/TashkeelLocation.h"

// Contextual shaping of one line of Arabic for a renderer that draws chars left to right as
// given: letters take their joined presentation forms and the line is reversed for display.
// The flags are process-wide and stay as the last caller set them (main thread only).
class ArabicFixerTool {
public:
    static inline bool showTashkeel = true;
    static inline bool combineTashkeel = true;
    static inline bool useHinduNumbers = false;

    // `str` without its vowel marks; each mark and its place is added to `tashkeelLocation`.
    // With combineTashkeel, a shadda next to a fatha, damma or kasra is one combined mark.
    static std::u32string RemoveTashkeel(const std::u32string& str, std::vector<TashkeelLocation>& tashkeelLocation);
    // The marks put back where RemoveTashkeel found them.
    static std::u32string ReturnTashkeel(const std::u32string& letters, const std::vector<TashkeelLocation>& tashkeelLocation);
    static std::u32string FixLine(const std::u32string& str);

    // Marks that joining looks through.
    static bool IsIgnoredCharacter(char32_t ch);
    // The letter at `index` of `letters` (logical chars) joins only the next one, only the
    // previous one, or both.
    static bool IsLeadingLetter(const std::u32string& letters, std::size_t index);
    static bool IsFinishingLetter(const std::u32string& letters, std::size_t index);
    static bool IsMiddleLetter(const std::u32string& letters, std::size_t index);
};
