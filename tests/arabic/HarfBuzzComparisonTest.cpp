#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/text/Font.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAssets.h"
#include "kit/Arabic Support/Scripts/ArabicFixer.h"
#include "kit/Arabic Support/Scripts/ArabicTextUGUI.h"
#include "kit/Arabic Support/Scripts/ArabicTable.h"
#include "kit/Arabic Support/Scripts/GeneralArabicLetters.h"
#include "tests/arabic/HarfBuzzReference.h"
#include "tests/ui/UiTestScene.h"

using namespace engine;
using Tessarin::ArabicSupport::ArabicFixer;
using Tessarin::ArabicSupport::ArabicTextUGUI;

namespace {

struct Entry {
    std::string expectation;  // "same" or the reason the glyphs may differ
    std::string text;
};

std::u32string U32(const std::string& utf8) {
    auto chars = Utf8::Decode(utf8).chars;
    return {chars.begin(), chars.end()};
}

std::vector<std::u32string> SplitLines(const std::u32string& text) {
    std::vector<std::u32string> lines{{}};
    for (char32_t c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    return lines;
}

bool IsTashkeel(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == 0x0653; }

std::u32string WithoutTashkeel(std::u32string text) {
    std::erase_if(text, IsTashkeel);
    return text;
}

std::u32string WithArabicIndicDigits(std::u32string text) {
    for (char32_t& c : text)
        if (c >= '0' && c <= '9') c = 0x0660 + (c - '0');
    return text;
}

bool HasShaddaWithVowel(const std::u32string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        for (auto [first, second] : {std::pair{text[i], text[i + 1]}, std::pair{text[i + 1], text[i]}})
            if (first == 0x0651 && second >= 0x064E && second <= 0x0650) return true;
    return false;
}

bool HasLatinAndDigits(const std::u32string& text) {
    bool latin = false, digit = false;
    for (char32_t c : text) {
        latin |= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        digit |= c >= '0' && c <= '9';
    }
    return latin && digit;
}

std::vector<Entry> Corpus() {
    std::vector<Entry> corpus;
    const char* source = std::getenv("SNORTLOCK_SOURCE_DIR");
    std::ifstream file(std::string(source ? source : ".") + "/tests/arabic/ArabicCorpus.txt");
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string text = line.substr(tab + 1);
        for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
        corpus.push_back({line.substr(0, tab), text});
    }
    // Every letter of the table alone, first, last and between two joining letters.
    for (char32_t letter = 0x0621; letter <= 0x06AF; ++letter) {
        std::string l;
        Utf8::Append(l, letter);
        if (ArabicTable::ArabicMapper().Convert(int(letter)) == int(letter)) continue;
        // Alone, alef maksura and the Farsi yeh look the same.
        std::string reason = letter == char32_t(GeneralArabicLetters::AlefMagsora) ? "maksura" : "same";
        corpus.push_back({"same", l});
        for (const std::string& text : {"ب" + l, l + "ب", "ب" + l + "ب", "ا" + l + "ا"}) corpus.push_back({reason, text});
    }
    return corpus;
}

std::string Describe(const std::vector<std::uint32_t>& ids) {
    std::ostringstream out;
    for (std::uint32_t id : ids) out << id << ' ';
    return out.str();
}

class HarfBuzzComparisonTest : public test::UiTestScene {
protected:
    static void SetUpTestSuite() { corpus = new std::vector<Entry>(Corpus()); }
    static void TearDownTestSuite() { delete corpus; }

    // DejaVu Sans draws the plain labels and has the Arabic shaping tables HarfBuzz reads.
    FontFace& Face() { return UiAssets::DefaultFont()->AtSize(32); }

    // A font may draw an isolated presentation form with a glyph of its own, the same shape as
    // the letter's: both count as the letter's glyph.
    std::vector<std::uint32_t> Canonical(std::vector<std::uint32_t> ids) {
        if (isolatedToLetter.empty())
            for (const ArabicMapping& m : ArabicTable::ArabicMapper().mapList)
                isolatedToLetter[Face().GlyphIndex(char32_t(m.to))] = Face().GlyphIndex(char32_t(m.from));
        for (std::uint32_t& id : ids)
            if (auto it = isolatedToLetter.find(id); it != isolatedToLetter.end()) id = it->second;
        return ids;
    }

    // Ours, line by line from the top, against HarfBuzz's glyphs for the logical lines.
    bool Same(const std::u32string& shaped, const std::u32string& logical, std::string& why) {
        std::vector<std::u32string> shown = SplitLines(shaped), lines = SplitLines(logical);
        std::reverse(shown.begin(), shown.end());  // Fix gives the last line first
        if (shown.size() != lines.size()) {
            why = "line count";
            return false;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            auto ours = Canonical(arabic_test::PlainLabelGlyphs(Face(), shown[i]));
            auto theirs = Canonical(arabic_test::HarfBuzzGlyphs(Face(), lines[i]));
            if (ours != theirs) {
                why = "ours " + Describe(ours) + "| HarfBuzz " + Describe(theirs);
                return false;
            }
        }
        return true;
    }

    static std::vector<Entry>* corpus;
    std::map<std::uint32_t, std::uint32_t> isolatedToLetter;
};

std::vector<Entry>* HarfBuzzComparisonTest::corpus = nullptr;

TEST_F(HarfBuzzComparisonTest, TheCorpusIsLargeAndEveryExpectationIsKnown) {
    EXPECT_GE(corpus->size(), 200u);
    for (const Entry& e : *corpus) EXPECT_TRUE(e.expectation == "same" || e.expectation == "maksura" || e.expectation == "outside" ||
                                               e.expectation == "terminator") << e.expectation;
}

// With marks shown one by one, and without marks: the same glyphs as HarfBuzz, except where
// the corpus names the reason. Those entries must really differ, so the list stays true.
// A shadda with a vowel after it is drawn as two marks, where HarfBuzz takes the font's own
// ligature of the pair.
TEST_F(HarfBuzzComparisonTest, ShapedTextDrawsTheGlyphsHarfBuzzChooses) {
    std::map<std::string, int> differing;
    for (const Entry& e : *corpus) {
        const std::u32string logical = U32(e.text);
        for (bool tashkeel : {true, false}) {
            std::string why;
            bool same = Same(U32(ArabicFixer::Fix(e.text, tashkeel, false, false)), tashkeel ? logical : WithoutTashkeel(logical), why);
            std::string expectation = tashkeel && HasShaddaWithVowel(logical) ? "shadda" : e.expectation;
            if (expectation == "same") EXPECT_TRUE(same) << e.text << (tashkeel ? " (marks)" : "") << ": " << why;
            else EXPECT_FALSE(same) << e.text << " is listed as " << expectation << " but matches";
            if (!same) ++differing[expectation];
        }
    }
    for (const auto& [reason, count] : differing) std::printf("differs (%s): %d\n", reason.c_str(), count);
}

// Combined shadda forms are one presentation form where HarfBuzz draws two marks.
TEST_F(HarfBuzzComparisonTest, CombinedShaddaDiffersOnlyWhereAShaddaCarriesAVowel) {
    int combined = 0;
    for (const Entry& e : *corpus) {
        if (e.expectation != "same") continue;
        const std::u32string logical = U32(e.text);
        std::string why;
        bool same = Same(U32(ArabicFixer::Fix(e.text, true, true, false)), logical, why);
        EXPECT_EQ(same, !HasShaddaWithVowel(logical)) << e.text << ": " << why;
        combined += HasShaddaWithVowel(logical);
    }
    EXPECT_GT(combined, 3);
}

// Arabic-Indic digits: the same glyphs as HarfBuzz given those digits. A number that stands
// beside a Latin word is left out: the shaper keeps both in one left-to-right run, where the
// bidirectional algorithm orders Arabic-Indic numbers as a run of their own.
TEST_F(HarfBuzzComparisonTest, ArabicIndicDigitsDrawAsHarfBuzzDrawsThem) {
    for (const Entry& e : *corpus) {
        const std::u32string logical = U32(e.text);
        if (e.expectation != "same" || HasLatinAndDigits(logical)) continue;
        std::string why;
        EXPECT_TRUE(Same(U32(ArabicFixer::Fix(e.text, false, false, true)), WithArabicIndicDigits(WithoutTashkeel(logical)), why))
            << e.text << ": " << why;
    }
}

// A sentence wrapped by the plain label and re-ordered by ArabicTextUGUI: each shown line,
// from the top, draws what HarfBuzz draws for the same words of the logical text.
TEST_F(HarfBuzzComparisonTest, WrappedLinesDrawTheGlyphsOfTheirLogicalWords) {
    SetUpCanvas(400, 400);
    int wrapped = 0;
    for (const Entry& e : *corpus) {
        const std::u32string logical = U32(e.text);
        std::vector<std::u32string> words{{}};
        for (char32_t c : logical) {
            if (c == ' ') words.emplace_back();
            else words.back().push_back(c);
        }
        bool plain = std::all_of(logical.begin(), logical.end(), [](char32_t c) { return c == ' ' || (c >= 0x0621 && c <= 0x064A); });
        if (e.expectation != "same" || words.size() < 3 || !plain) continue;
        GameObject* object = &Element("label", canvasObject, {0, 0}, {90, 400})->gameObject();
        object->SetActive(false);
        auto* label = object->AddComponent<Text>();
        label->fontSize = 20;
        object->AddComponent<ArabicTextUGUI>()->text = e.text;
        object->SetActive(true);
        std::vector<std::u32string> shown = SplitLines(U32(label->text));
        shown.pop_back();  // after the trailing break
        if (shown.size() < 2) continue;
        ++wrapped;
        std::size_t word = 0;
        for (const std::u32string& line : shown) {
            std::u32string trimmed = line;
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
            std::size_t count = std::count(trimmed.begin(), trimmed.end(), U' ') + 1;
            std::u32string segment;
            for (std::size_t k = 0; k < count && word < words.size(); ++k, ++word) segment += (k ? U" " : U"") + words[word];
            EXPECT_EQ(Canonical(arabic_test::PlainLabelGlyphs(Face(), trimmed)), Canonical(arabic_test::HarfBuzzGlyphs(Face(), segment)))
                << e.text;
        }
        EXPECT_EQ(word, words.size()) << e.text;
        Destroy(object);
    }
    EXPECT_GE(wrapped, 10);
}

}  // namespace
