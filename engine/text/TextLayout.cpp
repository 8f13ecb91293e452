/*
 * Turns a string and its label settings into positioned glyphs and lines. Build decodes the text,
 * strips its tags and cuts it at newlines; a ParagraphLayout for each piece picks fonts, breaks
 * lines and appends glyphs to the shared layout. Lines are first placed from x = 0 and downwards
 * from y = 0, because alignment needs the final line widths and total height; a second pass then
 * shifts lines and glyphs together. Within a paragraph, indices are local, and begin_ converts
 * them to indices of the styled text.
 */
#include "engine/text/TextLayout.h"

#include "engine/text/Bidi.h"
#include "engine/text/TextShaper.h"
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The no-break space is absent, so words joined by it wrap as one.
bool IsBreakingSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x2009 || c == 0x200B; }

// One paragraph (text between line breaks) on its way to lines.
class ParagraphLayout {
public:
    // Keeps references to both arguments, so they must outlive the object. Fonts are chosen here
    // because Runs reads fallback_, and both measuring and placing go through Runs.
    ParagraphLayout(const TextSettings& settings, const StyledText& styled, std::size_t begin, std::size_t end)
        : settings_(settings), styled_(styled), begin_(begin),
          bidi_(Bidi::Analyze(std::span(styled.chars).subspan(begin, end - begin), settings.rightToLeft)) {
        ChooseFonts();
    }

    // Breaks the paragraph into [start, end) char ranges, local to the paragraph.
    std::vector<std::pair<std::size_t, std::size_t>> BreakLines() {
        const std::size_t n = bidi_.chars.size();
        std::vector<float> advance = Advances();
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        const bool wrap = settings_.wrap && settings_.width > 0;
        // The small slack keeps a word that fits exactly from wrapping through float rounding.
        const float limit = settings_.width + 0.01f;
        std::size_t lineStart = 0;
        float lineWidth = 0;
        auto sum = [&](std::size_t a, std::size_t b) {
            float w = 0;
            for (std::size_t k = a; k < b; ++k) w += advance[k];
            return w;
        };
        // Each step takes a word and the spaces after it; the word is empty when the paragraph
        // starts with spaces.
        for (std::size_t i = 0; i < n;) {
            std::size_t wordEnd = i;
            while (wordEnd < n && !IsBreakingSpace(bidi_.chars[wordEnd])) ++wordEnd;
            std::size_t spaceEnd = wordEnd;
            while (spaceEnd < n && IsBreakingSpace(bidi_.chars[spaceEnd])) ++spaceEnd;
            float word = sum(i, wordEnd), spaces = sum(wordEnd, spaceEnd);
            // Only the word is tested, not its trailing spaces, which PlaceLine drops at a line
            // end. With width 100, a 60 wide word, a 5 wide space and a 40 wide word, 65 + 40
            // exceeds 100.01 and the second word starts a new line. Requiring i > lineStart avoids
            // an empty line before a first word that is too wide.
            if (wrap && i > lineStart && lineWidth + word > limit) {
                lines.emplace_back(lineStart, i);
                lineStart = i;
                lineWidth = 0;
            }
            if (wrap && word > limit) {
                // A word longer than the box is broken between chars.
                float w = lineWidth;
                for (std::size_t k = i; k < wordEnd; ++k) {
                    // The k > lineStart test leaves at least one char on each line, so a box
                    // narrower than a char still makes progress. With width 10 and chars 6 wide,
                    // each char gets its own line.
                    if (k > lineStart && w + advance[k] > limit) {
                        lines.emplace_back(lineStart, k);
                        lineStart = k;
                        w = 0;
                    }
                    w += advance[k];
                }
                lineWidth = w + spaces;
            } else {
                lineWidth += word + spaces;
            }
            i = spaceEnd;
        }
        // Runs for an empty paragraph too, giving the range [0, 0), so a blank line still takes up
        // height.
        lines.emplace_back(lineStart, n);
        return lines;
    }

    // Places the glyphs of [start, end) left to right in visual order; returns the line width.
    float PlaceLine(std::size_t start, std::size_t end, float baseline, std::vector<LaidOutGlyph>& out) {
        while (end > start && IsBreakingSpace(bidi_.chars[end - 1])) --end;  // trailing spaces take no room
        std::vector<Run> runs = Runs(start, end);
        std::vector<std::uint8_t> levels;
        for (const Run& r : runs) levels.push_back(r.level);
        float pen = 0;
        // Runs are visited in visual order and Shape returns each run's glyphs left to right, so
        // the pen only has to add advances, even in mixed-direction text.
        for (int index : Bidi::VisualOrder(levels)) {
            const Run& r = runs[index];
            const TextStyle& style = styled_.styles[r.style];
            bool embolden = false;
            FontFace* face = Face(style, r.fallback, embolden);
            if (!face) continue;
            // Passing r.begin as the first cluster makes clusters paragraph-local, as Advances and
            // the source lookup below expect. An odd level means right to left.
            TextShaper::Shape(*face, std::span(bidi_.chars).subspan(r.begin, r.end - r.begin), static_cast<std::uint32_t>(r.begin),
                              r.level % 2 == 1, !settings_.rightToLeft, shaped_);
            for (const ShapedGlyph& g : shaped_) {
                std::uint32_t source = styled_.sourceIndex[begin_ + g.cluster];
                // Shaper offsets point up while layout y grows downwards, hence the subtraction.
                out.push_back({face, g.glyph, embolden, pen + g.offsetX, baseline - g.offsetY, style.color, source});
                pen += g.advance + (embolden ? face->EmboldenAdvance() : 0);
            }
        }
        return pen;
    }

    // Ascender and line height of the faces used in [start, end), or of the first style when empty.
    std::pair<float, float> Metrics(std::size_t start, std::size_t end) {
        // The largest values win, so one big char makes room for the whole line.
        float ascender = 0, height = 0;
        auto take = [&](const TextStyle& style, bool fallback) {
            bool embolden = false;
            if (FontFace* face = Face(style, fallback, embolden)) {
                ascender = std::max(ascender, face->Ascender());
                height = std::max(height, face->LineHeight());
            } else {
                // Without a usable face the line still gets a height from the font size: size 20
                // gives ascender 16 and height 24.
                ascender = std::max(ascender, style.size * 0.8f);
                height = std::max(height, style.size * 1.2f);
            }
        };
        // An empty paragraph takes the style of the newline that ends it; at the end of the text
        // there is no such char, so the first style is used.
        if (start == end) take(styled_.styles[begin_ < styled_.style.size() ? styled_.style[begin_] : 0], false);
        for (std::size_t k = start; k < end; ++k) take(styled_.styles[styled_.style[begin_ + k]], fallback_[k]);
        return {ascender, height};
    }

    // An empty last paragraph asks for the index just past the last char, which the extra entry of
    // sourceIndex answers.
    std::uint32_t SourceIndex(std::size_t local) const { return styled_.sourceIndex[begin_ + local]; }

private:
    struct Run {
        std::size_t begin, end;
        std::uint16_t style;
        std::uint8_t level;
        bool fallback;
    };

    // Chars the main font lacks are taken from the fallback font when it has them; spaces and
    // marks stay with the char before them so runs do not split needlessly.
    void ChooseFonts() {
        fallback_.assign(bidi_.chars.size(), false);
        if (!settings_.fallbackFont) return;
        for (std::size_t k = 0; k < bidi_.chars.size(); ++k) {
            char32_t c = bidi_.chars[k];
            const TextStyle& style = styled_.styles[styled_.style[begin_ + k]];
            bool embolden = false;
            FontFace* main = Face(style, false, embolden);
            FontFace* other = Face(style, true, embolden);
            bool neutral = c <= ' ' || c == Bidi::LigatureFill || (c >= 0x300 && c < 0x370) || (c >= 0x64B && c <= 0x65F);
            // Reads the previous char's choice, so the loop must run forwards; a neutral first
            // char stays with the main font.
            if (neutral)
                fallback_[k] = k > 0 && fallback_[k - 1];
            else
                fallback_[k] = main && other && main->GlyphIndex(c) == 0 && other->GlyphIndex(c) != 0;
        }
    }

    // Joins neighbouring chars that share style, level and font choice, since one Shape call
    // handles a single face and direction. A line's range cuts runs at its ends, so each line is
    // shaped afresh when placed.
    std::vector<Run> Runs(std::size_t start, std::size_t end) const {
        std::vector<Run> runs;
        for (std::size_t k = start; k < end; ++k) {
            std::uint16_t style = styled_.style[begin_ + k];
            std::uint8_t level = bidi_.levels[k];
            bool fallback = fallback_[k];
            if (!runs.empty() && runs.back().style == style && runs.back().level == level && runs.back().fallback == fallback)
                runs.back().end = k + 1;
            else
                runs.push_back({k, k + 1, style, level, fallback});
        }
        return runs;
    }

    // Advance of every char, from shaping each run of the whole paragraph once.
    std::vector<float> Advances() {
        std::vector<float> advance(bidi_.chars.size(), 0.0f);
        for (const Run& r : Runs(0, bidi_.chars.size())) {
            bool embolden = false;
            FontFace* face = Face(styled_.styles[r.style], r.fallback, embolden);
            if (!face) continue;
            TextShaper::Shape(*face, std::span(bidi_.chars).subspan(r.begin, r.end - r.begin), static_cast<std::uint32_t>(r.begin),
                              r.level % 2 == 1, !settings_.rightToLeft, shaped_);
            // The first char of a cluster receives its whole advance and the others keep 0: a
            // two-char ligature 14 wide counts as 14 and 0. Adding also covers a char that yields
            // several glyphs.
            for (const ShapedGlyph& g : shaped_)
                advance[g.cluster] += g.advance + (embolden ? face->EmboldenAdvance() : 0);
        }
        return advance;
    }

    // Gives nullptr when the font is unset or its face is invalid, and callers then skip the run.
    // Bold is synthesised unless a real bold font supplies it; the fallback font has no bold
    // partner, so its bold text is emboldened every time.
    FontFace* Face(const TextStyle& style, bool fallback, bool& embolden) const {
        const FontPtr& font = fallback ? settings_.fallbackFont : style.bold && settings_.boldFont ? settings_.boldFont : settings_.font;
        embolden = style.bold && (fallback || !settings_.boldFont);
        if (!font) return nullptr;
        FontFace& face = font->AtSize(style.size);
        return face.Valid() ? &face : nullptr;
    }

    const TextSettings& settings_;
    const StyledText& styled_;
    std::size_t begin_;
    BidiParagraph bidi_;
    std::vector<bool> fallback_;
    // Scratch buffer shared by Advances and PlaceLine. Both read all of it after each Shape call,
    // so Shape has to replace the contents, not append.
    std::vector<ShapedGlyph> shaped_;
};

}  // namespace

TextLayout TextLayout::Build(const TextSettings& requested, std::string_view text) {
    TextSettings settings = requested;
    // A NaN or infinite value would spread into every position; an infinite width becomes 0, which
    // turns wrapping off.
    auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    settings.width = finite(settings.width, 0);
    settings.height = finite(settings.height, 0);
    settings.lineSpacing = finite(settings.lineSpacing, 1);
    settings.sizeTagScale = finite(settings.sizeTagScale, 1);
    TextLayout layout;
    // Glyphs hold bare FontFace pointers, so the layout must share ownership of the fonts behind
    // them.
    for (const FontPtr& f : {settings.font, settings.boldFont, settings.fallbackFont})
        if (f) layout.fonts.push_back(f);
    Utf8::Decoded decoded = Utf8::Decode(text);
    // A right-to-left label leaves text without right-to-left letters as it is, left to right,
    // so an English text keeps its punctuation where it was written.
    if (settings.rightToLeft && !Bidi::HasRightToLeft(decoded.chars)) settings.rightToLeft = false;
    TextStyle base{settings.color, false, settings.fontSize};
    StyledText styled = RichText::Parse(decoded.chars, base, settings.richText, settings.sizeTagScale);

    const float spacing = settings.lineSpacing > 0 ? settings.lineSpacing : 1;
    float y = 0;
    // One past the last glyph of each line, so the alignment pass can tell which glyphs belong to
    // it.
    std::vector<std::size_t> lineGlyphEnd;
    std::size_t paragraphStart = 0;
    // Goes one step past the last char to close the final paragraph: empty text gives one line,
    // and a text ending in a newline gets a blank last line.
    for (std::size_t i = 0; i <= styled.chars.size(); ++i) {
        if (i < styled.chars.size() && styled.chars[i] != '\n') continue;
        ParagraphLayout paragraph(settings, styled, paragraphStart, i);
        for (auto [start, end] : paragraph.BreakLines()) {
            auto [ascender, height] = paragraph.Metrics(start, end);
            TextLine line{};
            line.startChar = paragraph.SourceIndex(start);
            // Chars and bytes differ outside ASCII: in "é\nb" the second line starts at char 2 but
            // byte 3.
            line.startByte = decoded.byteOffsets[std::min<std::size_t>(line.startChar, decoded.chars.size())];
            line.top = y;
            line.baseline = y + ascender;
            // Spacing scales the height but not the baseline, so the extra room falls below the
            // line. With ascender 16, height 24 and spacing 1.5, the first baseline is at 16 and
            // the next line starts at 36.
            line.height = height * spacing;
            line.width = paragraph.PlaceLine(start, end, line.baseline, layout.glyphs);
            layout.lines.push_back(line);
            lineGlyphEnd.push_back(layout.glyphs.size());
            layout.width = std::max(layout.width, line.width);
            y += line.height;
        }
        paragraphStart = i + 1;
    }
    layout.height = y;

    const float boxWidth = settings.width > 0 ? settings.width : 0;
    const float alignY = settings.verticalAlignment == VerticalAlignment::Top ? 0.0f
                         : settings.verticalAlignment == VerticalAlignment::Middle ? 0.5f : 1.0f;
    const float alignX = settings.alignment == HorizontalAlignment::Left ? 0.0f
                         : settings.alignment == HorizontalAlignment::Center ? 0.5f : 1.0f;
    // Negative when the text is taller than the box: 70 in a box of 50, set to the middle, moves
    // up by 10 and overflows equally at both ends.
    const float offsetY = (settings.height - layout.height) * alignY;
    std::size_t glyph = 0;
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        TextLine& line = layout.lines[l];
        line.x = (boxWidth - line.width) * alignX;
        line.top += offsetY;
        line.baseline += offsetY;
        // The glyph index carries on from line to line, which works because glyphs were appended
        // in line order. Their y already includes the baseline, so only offsetY is added.
        for (; glyph < lineGlyphEnd[l]; ++glyph) {
            layout.glyphs[glyph].x += line.x;
            layout.glyphs[glyph].y += offsetY;
        }
    }
    return layout;
}

}  // namespace engine
