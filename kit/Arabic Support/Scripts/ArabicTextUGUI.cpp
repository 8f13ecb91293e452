/*
 * Feeds a UI label with shaped Arabic and corrects the order of its lines. SetText stores the
 * trimmed logical text, and UpdateText shapes it, lets the label wrap it, then rebuilds the string
 * from the last line to the first. ArabicFixer has already reversed the authored lines, so this
 * second reversal puts them back in reading order along with the wrapped ones.
 */
#include "kit/Arabic Support/Scripts/ArabicTextUGUI.h"

#include <vector>

#include "engine/core/Utf8.h"
#include "kit/Arabic Support/Scripts/ArabicFixer.h"

namespace Tessarin::ArabicSupport {

ENGINE_COMPONENT(ArabicTextUGUI);

namespace {

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Works on decoded characters because some white space takes several bytes in UTF-8, such as
// U+3000. Text made only of white space becomes empty.
std::string Trim(const std::string& value) {
    std::vector<char32_t> chars = engine::Utf8::Decode(value).chars;
    std::size_t begin = 0, end = chars.size();
    while (begin < end && IsWhiteSpace(chars[begin])) ++begin;
    while (end > begin && IsWhiteSpace(chars[end - 1])) --end;
    return engine::Utf8::Encode(std::vector<char32_t>(chars.begin() + std::ptrdiff_t(begin), chars.begin() + std::ptrdiff_t(end)));
}

}  // namespace

void ArabicTextUGUI::Reflect(engine::TypeBuilder<ArabicTextUGUI>& t) {
    t.Field("fix", &ArabicTextUGUI::fix)
        .Field("text", &ArabicTextUGUI::text)
        .Field("tashkeel", &ArabicTextUGUI::tashkeel)
        .Field("arabicNumbers", &ArabicTextUGUI::arabicNumbers)
        .Method("SetText", &ArabicTextUGUI::SetText)
        .Method("SetTashkeel", &ArabicTextUGUI::SetTashkeel)
        .Method("SetArabicNumbers", &ArabicTextUGUI::SetArabicNumbers);
}

void ArabicTextUGUI::Awake() {
    textUGUI = GetComponent<engine::Text>();
    UpdateText();
}

void ArabicTextUGUI::SetText(const std::string& value) {
    text = Trim(value);
    // Before Awake has found the label the text is only stored; Awake then shows it.
    if (textUGUI) UpdateText();
}

void ArabicTextUGUI::SetTashkeel(bool value) {
    tashkeel = value;
    UpdateText();
}

void ArabicTextUGUI::SetArabicNumbers(bool value) {
    arabicNumbers = value;
    UpdateText();
}

void ArabicTextUGUI::UpdateText() {
    engine::Text* label = textUGUI.get();
    if (text.empty()) {
        if (label) label->text.clear();
        // Forgetting the last text lets the same text be shown again after a clear. No event is
        // raised on this path.
        lastText.clear();
        return;
    }
    if (text == lastText || !label) return;
    label->text = fix ? ArabicFixer::Fix(text, tashkeel, arabicNumbers) : text;
    label->ForceMeshUpdate();
    const auto& lines = label->lines();
    if (lines.size() > 1 && fix) {
        // The label wrapped the reversed text from its logical end: show its lines bottom-up.
        const std::string& shown = label->text;
        std::string reordered;
        reordered.reserve(shown.size() + lines.size());
        for (std::size_t i = lines.size(); i-- > 0;) {
            // With 10 bytes and lines starting at 0 and 6, bytes 6 to 9 are copied first, then 0
            // to 5.
            std::size_t start = i == 0 ? 0 : lines[i].startByte;
            std::size_t end = i + 1 == lines.size() ? shown.size() : lines[i + 1].startByte;
            std::string_view segment = std::string_view(shown).substr(start, end - start);
            reordered.append(segment);
            // A wrapped line needs a break of its own to stay separate, while an authored one
            // already ends in it. At most one byte is added per line, which the reserve above
            // allows for.
            if (!segment.ends_with('\n')) reordered.push_back('\n');
        }
        // Assigned only after the loop, since `shown` and the segments refer to the label's own
        // string.
        label->text = std::move(reordered);
    }
    // Holds the logical text, not the shaped one, and is set before the event so that a handler
    // calling UpdateText returns early.
    lastText = text;
    OnTextChanaged.Raise(this);
}

}  // namespace Tessarin::ArabicSupport
