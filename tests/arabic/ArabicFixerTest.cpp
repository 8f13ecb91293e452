/*
 * Pins down how ArabicFixer turns logical text into presentation forms in display order, and how
 * ArabicFixerTool and ArabicTable support it. Results are compared as lists of code points, since
 * shaped and reversed Arabic is hard to judge by eye in source. Fix stores its options in
 * process-wide flags of the tool, so the fixture resets them before each test. Later tests cover
 * marks, digits, line order, left-to-right text, and malformed or very long input.
 */
#include "kit/Arabic Support/Scripts/ArabicFixer.h"

#include <gtest/gtest.h>

#include "engine/core/Utf8.h"
#include "kit/Arabic Support/Scripts/ArabicFixerTool.h"
#include "kit/Arabic Support/Scripts/ArabicTable.h"

using Tessarin::ArabicSupport::ArabicFixer;

namespace {

std::u32string U32(const std::string& utf8) {
    auto chars = engine::Utf8::Decode(utf8).chars;
    return {chars.begin(), chars.end()};
}

// Code points are joined by single spaces, with at least four digits each, so U+0628 gives "0628"
// and U+1F600 gives "1F600". Empty text gives an empty string.
std::string Hex(const std::string& utf8) {
    std::string out;
    for (char32_t c : U32(utf8)) {
        // Large enough for a space, eight hex digits and the terminator.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", unsigned(c));
        out += buffer;
    }
    return out;
}

class ArabicFixerTest : public testing::Test {
protected:
    // Every test starts from the tool's defaults: the flags are process-wide.
    void SetUp() override {
        // Fix leaves these as its last call set them, so without the reset a result could depend
        // on which test ran before.
        ArabicFixerTool::showTashkeel = true;
        ArabicFixerTool::combineTashkeel = true;
        ArabicFixerTool::useHinduNumbers = false;
    }
};

// The shaped forms in display order (left to right), as code points.
TEST_F(ArabicFixerTest, LettersTakeTheirJoinedFormsAndTheLineIsReversed) {
    struct Case {
        const char* logical;
        const char* display;
    };
    // Display order puts the last letter first: three behs give the final form FE90, the medial
    // FE92, then the initial FE91. Lam and alef merge into one code point. Brackets are swapped
    // because reversal alone would leave them facing outwards. Latin words and numbers keep their
    // own order inside the reversed line, so 3.14 stays 0033 002E 0031 0034.
    const Case cases[] = {
        {"\u0628", "FE8F"},                        // beh alone
        {"\u0628\u0628\u0628", "FE90 FE92 FE91"},  // initial, medial, final
        {"\u0644\u0627", "FEFB"},                  // lam-alef at the start of a word
        {"\u0628\u0644\u0627", "FEFC FE91"},       // after a joining letter: the final ligature
        {"\u062F\u0644\u0627", "FEFB FEA9"},       // dal does not join forward
        {"\u0644\u0622 \u0644\u0623 \u0644\u0625", "FEF9 0020 FEF7 0020 FEF5"},
        {"\u0621\u0628", "FE8F FE80"},             // hamza joins nothing
        {"\u0628\u0621", "FE80 FE8F"},
        {"\u0633\u0624\u0627\u0644", "FEDD FE8D FE86 FEB3"},
        {"\u0628\u0626\u0631", "FEAE FE8C FE91"},
        {"\u0645\u062F\u0631\u0633\u0629", "FE94 FEB3 FEAD FEAA FEE3"},  // ta marbuta final
        {"\u0629\u0628", "FE8F FE93"},             // ta marbuta never joins forward
        {"\u0641\u0649", "FBFD FED3"},             // alef maksura as the Farsi yeh
        {"\u0649\u0628", "FE90 FBFE"},
        {"\u067E\u0686\u06AF\u06A9\u0698", "FB8B FB91 FB95 FB7D FB58"},
        {"\u0628\u0640\u0628", "FE90 0640 FE91"},   // tatweel joins both sides
        {"abc", "0061 0062 0063"},
        {"(\u0628)", "0028 FE8F 0029"},            // brackets mirrored
        // punctuation at the end of a Latin run goes with the Arabic around it
        {"\u0628 Hello World! \u0628", "FE8F 0020 0021 0048 0065 006C 006C 006F 0020 0057 006F 0072 006C 0064 0020 FE8F"},
        {"\u0628 3.14 \u0628", "FE8F 0020 0033 002E 0031 0034 0020 FE8F"},
        {"\u0628\u060C \u0628\u061F", "061F FE8F 0020 060C FE8F"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(ArabicFixer::Fix(c.logical, false, false)), c.display) << Hex(c.logical);
}

TEST_F(ArabicFixerTest, DigitsBecomeArabicIndicOnlyWhenAsked) {
    EXPECT_EQ(Hex(ArabicFixer::Fix("\u0628 2024", false, false)), "0032 0030 0032 0034 0020 FE8F");
    // The short call turns Arabic-Indic digits on: '2' (0032) becomes 0662. The digits change
    // shape but not order, and 2024 still reads left to right.
    EXPECT_EQ(Hex(ArabicFixer::Fix("\u0628 2024")), "0662 0660 0662 0664 0020 FE8F");
    EXPECT_TRUE(ArabicFixerTool::useHinduNumbers) << "the flags stay as the last call set them";
}

TEST_F(ArabicFixerTest, MarksAreDroppedOrKeptBeforeTheirLetterAndShaddaCombines) {
    const std::string word = "\u0643\u064E\u062A\u064E\u0628\u064E";  // kataba
    // Marks do not break joining: with them dropped, the three letters still take their final,
    // medial and initial forms.
    EXPECT_EQ(Hex(ArabicFixer::Fix(word)), "FE90 FE98 FEDB");
    // Reversal puts each mark ahead of its letter: 0643 064E ends the line as 064E FEDB.
    EXPECT_EQ(Hex(ArabicFixer::Fix(word, true, false)), "064E FE90 064E FE98 064E FEDB");
    const std::string shadda = "\u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F";  // muhammad
    // With combining on, shadda 0651 and fatha 064E become the single form FC60. With it off, the
    // next call shows the same pair as 064E 0651.
    EXPECT_EQ(Hex(ArabicFixer::Fix(shadda, true, true, false)), "FEAA FC60 FEE4 064E FEA4 064F FEE3");
    EXPECT_EQ(Hex(ArabicFixer::Fix(shadda, true, false, false)), "FEAA 064E 0651 FEE4 064E FEA4 064F FEE3");
    EXPECT_FALSE(ArabicFixerTool::combineTashkeel);
    // The vowel first is the same text, in Unicode's normal order.
    EXPECT_EQ(Hex(ArabicFixer::Fix("\u0631\u064E\u0651\u0628\u0650\u0651", true, true, false)), "FC62 FE8F FC60 FEAD");
    // The fatha stands between lam and alef in the input, yet the two still merge into FEFB.
    EXPECT_EQ(Hex(ArabicFixer::Fix("\u0644\u064E\u0627", true, false)), "064E FEFB");  // the mark stays with the ligature
}

TEST_F(ArabicFixerTest, TashkeelTakenOutAndReturnedGivesTheTextBack) {
    const char* texts[] = {"\u0627\u0644\u0652\u0639\u064E\u0631\u064E\u0628\u0650\u064A\u0651\u064E\u0629\u064F",
                           "\u064B\u064C\u064D", "\u0628\u0651\u064F\u0651", "\u0628\u064E\u0651\u064E", "abc", "", "\u0651"};
    for (bool combine : {false, true}) {
        // Set directly because the tool's methods are called here without Fix, which would
        // otherwise set the flag.
        ArabicFixerTool::combineTashkeel = combine;
        for (const char* text : texts) {
            std::vector<TashkeelLocation> marks;
            // Returns the bare letters and fills marks with what ReturnTashkeel needs to put the
            // signs back.
            std::u32string letters = ArabicFixerTool::RemoveTashkeel(U32(text), marks);
            for (char32_t c : letters) EXPECT_FALSE(c >= 0x064B && c <= 0x0653) << Hex(text);
            std::u32string back = ArabicFixerTool::ReturnTashkeel(letters, marks);
            std::u32string expected = U32(text);
            if (combine) {
                // The combined forms stand for their two marks.
                for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
                    // Shadda may come before or after its vowel. If neither of the two characters
                    // is a shadda, vowel is 0 and the range test below rejects the pair.
                    bool shaddaFirst = expected[i] == 0x0651;
                    char32_t vowel = shaddaFirst ? expected[i + 1] : expected[i + 1] == 0x0651 ? expected[i] : 0;
                    // Only 064E to 0650 combine, to FC60 to FC62. The pair shrinks to one
                    // character and the loop moves past it: 0628 0651 064F 0651 becomes 0628 FC61
                    // 0651, with the last shadda left alone.
                    if (vowel >= 0x064E && vowel <= 0x0650) expected.replace(i, 2, 1, char32_t(0xFC60 + (vowel - 0x064E)));
                }
            }
            EXPECT_EQ(back, expected) << Hex(text) << (combine ? " combined" : "");
        }
    }
}

TEST_F(ArabicFixerTest, ATwoLineTextComesSecondLineFirst) {
    // Letters do not join across the break: each line is shaped by itself, then the order of the
    // lines is turned round.
    EXPECT_EQ(Hex(ArabicFixer::Fix("\u0628\u0628\n\u0644\u0627")), "FEFB 000A FE90 FE91");
    // A trailing break leaves an empty second line, which therefore comes first.
    EXPECT_EQ(Hex(ArabicFixer::Fix("\u0628\n")), "000A FE8F");
}

TEST_F(ArabicFixerTest, LeftToRightTextKeepsItsWordsAndShapesTheArabicRunsBetween) {
    // Each word carries a space behind it. Reversing the Arabic run moves its space to the front,
    // which gives two spaces before FE90, none after FE91, and one at the end of the line.
    EXPECT_EQ(Hex(ArabicFixer::Fix("Play \u0628\u0628 now", false)), "0050 006C 0061 0079 0020 0020 FE90 FE91 006E 006F 0077 0020");
    EXPECT_EQ(Hex(ArabicFixer::Fix("\u0628\u0628", true)), "FE90 FE91");
    EXPECT_EQ(Hex(ArabicFixer::Fix("a  b", false)), "0061 0020 0020 0062 0020");  // the empty word joins no run
}

// None of these may crash, hang or give invalid UTF-8.
TEST_F(ArabicFixerTest, AnyInputIsShapedOrReplaced) {
    std::string longText;
    for (int i = 0; i < 10000; ++i) longText += "\u0628\u064E\u0644\u0627 ";
    std::string marks;
    for (int i = 0; i < 100000; ++i) marks += "\u064E";
    std::string lines(100000, '\n');
    // The string with a NUL is given its length, one byte plus two for beh, since it would
    // otherwise end at the NUL.
    const std::string inputs[] = {
        "\xFF\xFE\u0628",          // invalid bytes
        "\xED\xA0\x80\u0628",      // a lone surrogate encoded as UTF-8
        "\xE0\x80",                // truncated
        std::string("\0\u0628", 3),
        longText, marks, lines, std::string(100000, '7'), "\u0628 \U0001F600 abc \u05D0\u05D1 \u4E2D\u6587",
    };
    for (const std::string& input : inputs) {
        for (bool tashkeel : {false, true}) {
            // Decoding and encoding again gives back the same bytes only if the output was valid
            // UTF-8 already.
            std::string out = ArabicFixer::Fix(input, tashkeel, true);
            EXPECT_EQ(engine::Utf8::Encode(engine::Utf8::Decode(out).chars), out);
        }
        // Fails only when input that is not empty comes out empty.
        EXPECT_FALSE(ArabicFixer::Fix(input, false).empty() && !input.empty());
    }
    EXPECT_EQ(Hex(ArabicFixer::Fix("\xFF\u0628", false, false)), "FE8F FFFD");
    // Equal byte counts show that none of the 100000 two-byte marks was lost, though there is no
    // letter to carry them.
    EXPECT_EQ(ArabicFixer::Fix(marks, true, false).size(), marks.size());
}

TEST_F(ArabicFixerTest, TheTableMapsEveryLetterToItsIsolatedForm) {
    ArabicTable& table = ArabicTable::ArabicMapper();
    // Both calls must give the same table object.
    EXPECT_EQ(&table, &ArabicTable::ArabicMapper());
    EXPECT_EQ(table.mapList.size(), 41u);
    EXPECT_EQ(table.Convert(0x0649), 0xFBFC);
    EXPECT_EQ(table.Convert(0x06A9), 0xFB8E);
    // A character without an entry comes back unchanged.
    EXPECT_EQ(table.Convert('a'), 'a');
}

}  // namespace
