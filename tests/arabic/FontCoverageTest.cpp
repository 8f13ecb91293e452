#include <gtest/gtest.h>

#include "engine/text/TextLayout.h"
#include "engine/core/Utf8.h"
#include "engine/ui/UiAssets.h"
#include "kit/Arabic Support/Scripts/ArabicFixer.h"
#include "kit/Arabic Support/Scripts/ArabicTable.h"

using namespace engine;

namespace {

// Every char the shaper can put out: each letter's forms, the lam-alef ligatures, the
// combined shadda forms, the Arabic-Indic digits and the marks.
std::vector<char32_t> ShaperOutput() {
    std::vector<char32_t> out;
    for (const ArabicMapping& m : ArabicTable::ArabicMapper().mapList)
        for (int form = 0; form < 4; ++form) {
            std::string logical;
            // Alone, last, first, between: whichever forms the letter has.
            const char32_t beh = 0x0628;
            std::vector<char32_t> chars = form == 0 ? std::vector<char32_t>{char32_t(m.from)}
                                          : form == 1 ? std::vector<char32_t>{beh, char32_t(m.from)}
                                          : form == 2 ? std::vector<char32_t>{char32_t(m.from), beh}
                                                      : std::vector<char32_t>{beh, char32_t(m.from), beh};
            for (char32_t c : Utf8::Decode(Tessarin::ArabicSupport::ArabicFixer::Fix(Utf8::Encode(chars), false, false)).chars)
                out.push_back(c);
        }
    for (char32_t c = 0xFEF5; c <= 0xFEFC; ++c) out.push_back(c);
    for (char32_t c = 0xFC5E; c <= 0xFC62; ++c) out.push_back(c);
    for (char32_t c = 0x0660; c <= 0x0669; ++c) out.push_back(c);
    for (char32_t c = 0x064B; c <= 0x0653; ++c) out.push_back(c);
    return out;
}

// In the regular and the bold face, as plain labels draw them.
TEST(FontCoverageTest, ThePlainLabelDrawsEveryCharOfTheShaperWithARealGlyph) {
    for (const FontPtr& font : {UiAssets::DefaultFont(), UiAssets::DefaultBoldFont()}) {
        TextSettings settings;
        settings.font = font;
        settings.fallbackFont = UiAssets::ArabicFont();
        ASSERT_TRUE(settings.font && settings.fallbackFont);
        settings.fontSize = 24;
        FontFace& main = settings.font->AtSize(24);
        int fromFallback = 0;
        for (char32_t c : ShaperOutput()) {
            std::string text = "\u0628";  // marks need a letter to sit on
            Utf8::Append(text, c);
            TextLayout layout = TextLayout::Build(settings, text);
            ASSERT_EQ(layout.glyphs.size(), 2u) << std::hex << unsigned(c);
            EXPECT_NE(layout.glyphs[1].glyph, 0u) << font->Name() << " has no glyph for U+" << std::hex << unsigned(c);
            if (layout.glyphs[1].face != &main) ++fromFallback;
            if (c >= 0xFC5E && c <= 0xFC62) EXPECT_NE(layout.glyphs[1].face, &main) << "DejaVu Sans lacks U+" << std::hex << unsigned(c);
        }
        EXPECT_EQ(fromFallback, 5) << "only the combined shadda forms come from the fallback font";
    }
}

}  // namespace
