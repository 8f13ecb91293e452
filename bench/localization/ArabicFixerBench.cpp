// ArabicFixer.Fix of a 1,000-character Arabic paragraph with its vowel marks, marks kept and
// dropped. Prints `name: value unit` lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "kit/Arabic Support/Scripts/ArabicFixer.h"

using Tessarin::ArabicSupport::ArabicFixer;

namespace {

// Repeats the sentence until the text holds at least `chars` code points, then trims it to exactly
// that many, so the end may fall mid-sentence.
std::string Paragraph(std::size_t chars) {
    const std::string sentence = "\u0627\u0644\u0652\u0639\u064E\u0631\u064E\u0628\u0650\u064A\u064E\u0651\u0629\u064F "
                                 "\u0644\u064F\u063A\u064E\u0629\u064C \u062C\u064E\u0645\u0650\u064A\u0644\u064E\u0629\u064C\u060C "
                                 "\u0648\u064E\u0647\u064E\u0630\u064E\u0627 \u0645\u064E\u0642\u0652\u0637\u064E\u0639\u064C "
                                 "\u0645\u064F\u0636\u0652\u062D\u0650\u0643\u064C \u062C\u0650\u062F\u064B\u0651\u0627 2024. ";
    std::string text;
    while (engine::Utf8::Decode(text).chars.size() < chars) text += sentence;
    // The cut is made on code points, not bytes, so no multi-byte character is split.
    std::vector<char32_t> decoded = engine::Utf8::Decode(text).chars;
    decoded.resize(chars);
    return engine::Utf8::Encode(decoded);
}

// Median microseconds per call over batches.
double MicrosPerCall(const std::string& text, bool tashkeel, int batchCount = 30, int calls = 50) {
    std::vector<double> batches;
    // Summing the result sizes and testing the sum below keeps the calls from being optimised
    // away.
    std::size_t sink = 0;
    for (int batch = 0; batch < batchCount; ++batch) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) sink += ArabicFixer::Fix(text, tashkeel, false).size();
        auto t1 = std::chrono::steady_clock::now();
        // Each entry is the mean of one batch, which spreads the clock's overhead over `calls`
        // calls.
        batches.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / calls);
    }
    std::sort(batches.begin(), batches.end());
    if (sink == 0) std::puts("nothing shaped");
    // The upper middle for an even count: index 15 of 30, or 2 of 5. batchCount must be at least
    // 1.
    return batches[batches.size() / 2];
}

}  // namespace

int main() {
    const std::string paragraph = Paragraph(1000);
    std::printf("arabic_fix_1000_chars_tashkeel_kept: %.1f us\n", MicrosPerCall(paragraph, true));
    std::printf("arabic_fix_1000_chars_tashkeel_dropped: %.1f us\n", MicrosPerCall(paragraph, false));
    // Only 5 batches of 2 calls, as the text is 100 times longer; linear cost would give about 100
    // times the first figure.
    std::printf("arabic_fix_100000_chars_tashkeel_kept: %.1f us\n", MicrosPerCall(Paragraph(100000), true, 5, 2));
    return 0;
}
