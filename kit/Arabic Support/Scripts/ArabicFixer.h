#pragma once
#include <string>

namespace Tessarin::ArabicSupport {

// Shapes Arabic text (UTF-8) for the plain UI text, which draws chars in the order given.
// Every call sets the process-wide flags of ArabicFixerTool that its arguments name.
// Invalid UTF-8 is replaced by U+FFFD.
class ArabicFixer {
public:
    // No marks, Arabic-Indic digits.
    static std::string Fix(const std::string& str);
    // rtl: as Fix(str); otherwise Arabic runs shaped inside left-to-right text, word by word.
    static std::string Fix(const std::string& str, bool rtl);
    // Each line shaped and reversed; the lines in reverse order.
    static std::string Fix(const std::string& str, bool showTashkeel, bool useHinduNumbers);
    static std::string Fix(const std::string& str, bool showTashkeel, bool combineTashkeel, bool useHinduNumbers);
};

}  // namespace Tessarin::ArabicSupport
