#pragma once
#include <string>
#include <vector>

#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiAssets.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold };

// Base of the text labels: a string laid out in the element's box at the size it is drawn
// (so glyphs stay sharp on a scaled canvas), laid out again only when something it depends
// on changes. Sizes are canvas units.
class TextGraphic : public Graphic {
public:
    std::string text;
    FontPtr font;      // none: DejaVu Sans (Noto Naskh Arabic for right-to-left labels)
    FontPtr boldFont;  // for bold style and <b>; none: the default bold face or an emboldened font
    float fontSize = 36;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;  // truncate: nothing drawn outside the box
    float lineSpacing = 1;
    // Shrinks the text from fontSize down to at most resizeTextMinSize until it fits its box,
    // so a longer translation stays inside its button.
    bool resizeTextForBestFit = false;
    float resizeTextMinSize = 10;

    // The lines of the last layout, each with its first char as a code point index and a byte
    // offset into `text`. At least one line.
    const std::vector<TextLine>& lines() const { return layout_.lines; }
    int lineCount() const { return static_cast<int>(layout_.lines.size()); }
    // Lays the text out now in the element's current box.
    void ForceMeshUpdate();
    // The laid-out text's size in canvas units.
    Vector2 preferredSize() const;

    void UpdateLayout(const CanvasElement& element) override;
    void Draw(Painter& painter, const CanvasElement& element) override;

    static void Reflect(TypeBuilder<TextGraphic>& t);

protected:
    TextGraphic(bool richText, bool rightToLeft);

private:
    TextSettings Settings(const RectLayout& layout, float pixelScale) const;
    void Rebuild(const RectLayout& layout, float pixelScale);
    TextLayout FittedLayout(TextSettings settings, float pixelScale) const;
    static bool SameLayoutInputs(const TextSettings& a, const TextSettings& b);

    bool richText_;
    bool rightToLeft_;
    TextLayout layout_;
    TextSettings builtSettings_;
    std::string builtText_;
    float builtScale_ = 1;
    float builtFitMinimum_ = -1;  // resizeTextMinSize of the built layout; -1: not fitted
    bool built_ = false;
};

template <>
struct EnumNames<TextAnchor> {
    static std::vector<std::pair<const char*, TextAnchor>> Get() {
        return {{"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
                {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
                {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
                {"LowerRight", TextAnchor::LowerRight}};
    }
};
template <>
struct EnumNames<HorizontalWrapMode> {
    static std::vector<std::pair<const char*, HorizontalWrapMode>> Get() {
        return {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}};
    }
};
template <>
struct EnumNames<VerticalWrapMode> {
    static std::vector<std::pair<const char*, VerticalWrapMode>> Get() {
        return {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}};
    }
};
template <>
struct EnumNames<FontStyle> {
    static std::vector<std::pair<const char*, FontStyle>> Get() {
        return {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}};
    }
};

}  // namespace engine
