/*
 * Turns one line of logical Arabic text into the chars a left-to-right renderer can draw. FixLine
 * takes the vowel marks out, looks up the isolated form of each char, and then moves each letter
 * to its joined form by looking at its neighbours in the unshaped text. Marks go back in by
 * position, so the shaped text must keep its length until then; ReverseForDisplay comes last,
 * because shaping needs logical order. The process-wide flags are read during the call, so they
 * must be set before it.
 */
#include "kit/Arabic Support/Scripts/ArabicFixerTool.h"

#include "kit/Arabic Support/Scripts/ArabicTable.h"
#include "kit/Arabic Support/Scripts/GeneralArabicLetters.h"

namespace {

using G = GeneralArabicLetters;

// Stands where a lam-alef ligature swallowed the alef until the line is put together; no
// decoded text can hold it.
constexpr char32_t Swallowed = 0x110000;

constexpr char32_t Shadda = 0x0651, Fatha = 0x064E, Damma = 0x064F, Kasra = 0x0650;

// Narrower than IsIgnoredCharacter: a mark such as U+0670 is not taken out and stays among the
// letters, so the joining code has to step over it.
bool IsTashkeel(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == 0x0653; }

// The 0 for any other char tells RemoveTashkeel that there is nothing to combine.
char32_t CombinedWithShadda(char32_t vowel) {
    switch (vowel) {
        case Fatha: return 0xFC60;
        case Damma: return 0xFC61;
        case Kasra: return 0xFC62;
        default: return 0;
    }
}

// How a char connects in logical order: Right only to the char before it, Dual to both sides,
// Causing to both without changing its own form. Transparent chars are skipped when looking for a
// neighbour.
enum class Joining { None, Right, Dual, Causing, Transparent };

// Convert returns unknown chars unchanged, so a changed value means a known letter. This works
// only while no table entry maps a letter to itself.
bool InTable(char32_t c) { return ArabicTable::ArabicMapper().Convert(int(c)) != int(c); }

// Table letters not listed here count as Dual, so a letter added to ArabicTable that cannot join
// the next one needs a case of its own.
Joining JoiningOf(char32_t c) {
    if (ArabicFixerTool::IsIgnoredCharacter(c)) return Joining::Transparent;
    if (c == 0x0640 || c == 0x200D) return Joining::Causing;  // tatweel, zero width joiner
    if (!InTable(c)) return Joining::None;
    switch (G(c)) {
        case G::Hamza: return Joining::None;
        case G::Alef:
        case G::AlefHamza:
        case G::AlefMaksoor:
        case G::AlefMad:
        case G::WawHamza:
        case G::Dal:
        case G::Thal:
        case G::Ra2:
        case G::Zeen:
        case G::PersianZe:
        case G::Waw:
        case G::TaMarboota:  // has no initial or medial form either
            return Joining::Right;
        default: return Joining::Dual;
    }
}

bool JoinsForward(Joining j) { return j == Joining::Dual || j == Joining::Causing; }
bool JoinsBackward(Joining j) { return j == Joining::Right || j == Joining::Dual || j == Joining::Causing; }

bool JoinsPrevious(const std::u32string& letters, std::size_t index) {
    if (!JoinsBackward(JoiningOf(letters[index]))) return false;
    // The test runs before the decrement, so index 0 makes no pass and the unsigned k is never
    // used after wrapping. The nearest char that is not a mark decides.
    for (std::size_t k = index; k-- > 0;) {
        Joining j = JoiningOf(letters[k]);
        if (j != Joining::Transparent) return JoinsForward(j);
    }
    return false;
}

bool JoinsNext(const std::u32string& letters, std::size_t index) {
    if (!JoinsForward(JoiningOf(letters[index]))) return false;
    for (std::size_t k = index + 1; k < letters.size(); ++k) {
        Joining j = JoiningOf(letters[k]);
        if (j != Joining::Transparent) return JoinsBackward(j);
    }
    return false;
}

// The lam-alef ligature's isolated form for a lam followed by `alef`, or 0.
char32_t LamAlef(char32_t alef) {
    // The final form follows each of these directly, which is why FixLine adds 1 after a joining
    // letter: 0xFEFB becomes 0xFEFC.
    switch (G(alef)) {
        case G::AlefMad: return 0xFEF5;
        case G::AlefHamza: return 0xFEF7;
        case G::AlefMaksoor: return 0xFEF9;
        case G::Alef: return 0xFEFB;
        default: return 0;
    }
}

bool IsDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }

// The Arabic comma and the Arabic decimal and thousands separators are punctuation that may
// stand inside a number or a Latin run.
bool IsRightToLeft(char32_t c) {
    if (c == 0x060C || c == 0x066B || c == 0x066C) return false;
    // Digits are left out because numbers read left to right even inside Arabic, and would
    // otherwise end the run they belong to.
    return (c >= 0x0590 && c <= 0x08FF && !IsDigit(c)) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

// Letters of left-to-right scripts, and digits: what a run kept in logical order is made of.
bool IsLeftToRight(char32_t c) {
    if (IsDigit(c)) return true;
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The multiplication and division signs sit among the Latin letters but must not start a run.
    if (c >= 0x00C0 && c <= 0x02AF) return c != 0xD7 && c != 0xF7;
    return (c >= 0x0370 && c <= 0x058F && c != 0x037E && c != 0x0387) || (c >= 0x0900 && c <= 0x1FFF) ||
           (c >= 0x2C00 && c <= 0x2DFF) || (c >= 0x3040 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

// Brackets swap because reversal alone would turn "(x)" into ")x(".
char32_t Mirror(char32_t c) {
    switch (c) {
        case '(': return ')';
        case ')': return '(';
        case '[': return ']';
        case ']': return '[';
        case '<': return '>';
        case '>': return '<';
        default: return c;
    }
}

// Reverses the line, except that runs of left-to-right letters and digits, with the
// punctuation and spaces between them, keep their order. Marks, reversed with their letters,
// come before them, where a renderer drawing left to right puts a mark over the next glyph.
std::u32string ReverseForDisplay(const std::u32string& line) {
    const std::size_t n = line.size();
    // runStart[k] + 1: for the last char k of a left-to-right run, where the run begins.
    std::vector<std::size_t> runStart(n, 0);
    // Finds the runs first. Punctuation joins a run only when a left-to-right char follows it
    // before any right-to-left one: in "ab 12)" the run is "ab 12", stored as runStart[4] = 1, and
    // the bracket stays outside.
    for (std::size_t i = 0; i < n;) {
        if (!IsLeftToRight(line[i])) {
            ++i;
            continue;
        }
        std::size_t last = i;
        // The scan may go past `last`, but only `last` counts as the end. A combining mark extends
        // the run only when it directly follows the run's last char.
        for (std::size_t k = i + 1; k < n && !IsRightToLeft(line[k]); ++k)
            if (IsLeftToRight(line[k]) || (line[k] >= 0x0300 && line[k] <= 0x036F && last == k - 1)) last = k;
        runStart[last] = i + 1;
        i = last + 1;
    }
    std::u32string out;
    out.reserve(n);
    for (std::size_t i = n; i > 0;) {
        std::size_t k = i - 1;
        // Copies a whole run forwards and jumps to the char before it. With k = 4 and runStart 1
        // the length is 4 - 1 + 2 = 5, so "ab 12)" comes out as "(ab 12". Brackets inside a run
        // are not mirrored.
        if (runStart[k]) {
            out.append(line, runStart[k] - 1, k - runStart[k] + 2);
            i = runStart[k] - 1;
        } else {
            out.push_back(Mirror(line[k]));
            i = k;
        }
    }
    return out;
}

}  // namespace

bool ArabicFixerTool::IsIgnoredCharacter(char32_t c) {
    // The gaps in the U+06D6 to U+06ED range are signs and small letters that are not combining
    // marks. U+FC5E to U+FC62 covers the combined shadda marks.
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
           (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED) ||
           (c >= 0xFC5E && c <= 0xFC62) || (c >= 0x0300 && c <= 0x036F);
}

bool ArabicFixerTool::IsLeadingLetter(const std::u32string& letters, std::size_t index) {
    return !JoinsPrevious(letters, index) && JoinsNext(letters, index);
}

bool ArabicFixerTool::IsFinishingLetter(const std::u32string& letters, std::size_t index) {
    return JoinsPrevious(letters, index) && !JoinsNext(letters, index);
}

bool ArabicFixerTool::IsMiddleLetter(const std::u32string& letters, std::size_t index) {
    return JoinsPrevious(letters, index) && JoinsNext(letters, index);
}

// A combined pair advances `i` by two but `position` by one, so positions count the text as it
// will be with combined marks: beh, shadda, fatha, teh gives one mark, 0xFC60, at 1, and teh
// belongs at 2.
std::u32string ArabicFixerTool::RemoveTashkeel(const std::u32string& str, std::vector<TashkeelLocation>& tashkeelLocation) {
    std::u32string letters;
    letters.reserve(str.size());
    int position = 0;
    for (std::size_t i = 0; i < str.size(); ++i, ++position) {
        char32_t c = str[i];
        if (!IsTashkeel(c)) {
            letters.push_back(c);
            continue;
        }
        // Either order: a vowel before the shadda is the same text (and Unicode's normal order).
        if (combineTashkeel && i + 1 < str.size()) {
            // Picks the vowel whichever side of the shadda it is on; 0 when neither char is a
            // shadda.
            char32_t vowel = c == Shadda ? str[i + 1] : str[i + 1] == Shadda ? c : 0;
            if (char32_t combined = CombinedWithShadda(vowel)) {
                c = combined;
                ++i;
            }
        }
        tashkeelLocation.emplace_back(c, position);
    }
    return letters;
}

// Compares positions with the length of the output, which already includes earlier marks, so the
// marks must come in ascending order as RemoveTashkeel adds them. `letters` must have one char for
// each char RemoveTashkeel returned.
std::u32string ArabicFixerTool::ReturnTashkeel(const std::u32string& letters, const std::vector<TashkeelLocation>& tashkeelLocation) {
    std::u32string out;
    out.reserve(letters.size() + tashkeelLocation.size());
    std::size_t next = 0;
    for (const TashkeelLocation& mark : tashkeelLocation) {
        while (next < letters.size() && out.size() < std::size_t(mark.position)) out.push_back(letters[next++]);
        out.push_back(mark.tashkeel);
    }
    out.append(letters, next, std::u32string::npos);
    return out;
}

std::u32string ArabicFixerTool::FixLine(const std::u32string& str) {
    std::vector<TashkeelLocation> tashkeel;
    const std::u32string letters = RemoveTashkeel(str, tashkeel);
    // Same length and indexes as `letters`. Joining is always judged on `letters`, since JoiningOf
    // knows the logical chars and not the shaped ones.
    std::u32string shaped(letters.size(), 0);
    for (std::size_t i = 0; i < letters.size(); ++i) shaped[i] = char32_t(ArabicTable::ArabicMapper().Convert(int(letters[i])));

    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (!InTable(letters[i]) || letters[i] == char32_t(G::Hamza)) continue;
        // Lam and alef become one glyph, even with marks between them. It has only an isolated and
        // a final form because alef never joins the next letter. After a beh, lam with a plain
        // alef gives 0xFEFB + 1 = 0xFEFC.
        if (letters[i] == char32_t(G::Lam)) {
            std::size_t next = i + 1;
            while (next < letters.size() && IsIgnoredCharacter(letters[next])) ++next;
            if (next < letters.size())
                if (char32_t ligature = LamAlef(letters[next])) {
                    shaped[i] = ligature + (JoinsPrevious(letters, i) ? 1 : 0);
                    // Keeps the alef's place so that the mark positions after it still fit; `i`
                    // then moves onto the alef so that it is not shaped again.
                    shaped[next] = Swallowed;
                    i = next;
                    continue;
                }
        }
        // Presentation forms are laid out as isolated, final, initial, medial, hence +1, +2 and
        // +3. Beh, for example, is 0xFE8F alone and 0xFE91 at the start of a word.
        if (IsMiddleLetter(letters, i)) shaped[i] += 3;
        else if (IsLeadingLetter(letters, i)) shaped[i] += 2;
        else if (IsFinishingLetter(letters, i)) shaped[i] += 1;
    }
    if (useHinduNumbers)
        for (char32_t& c : shaped)
            if (c >= '0' && c <= '9') c = 0x0660 + (c - '0');
    // When marks are not shown, the ones taken out are simply dropped. The placeholders may be
    // erased only after this step, because it counts them.
    if (showTashkeel) shaped = ReturnTashkeel(shaped, tashkeel);
    std::erase(shaped, Swallowed);
    return ReverseForDisplay(shaped);
}
