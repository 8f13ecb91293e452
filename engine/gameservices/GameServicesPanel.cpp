/*
 * Builds the visible list under content from the rows a derived panel returns. Open and
 * SetLanguage both lead to Rebuild, which discards the objects tracked in rows_, asks Rows() for
 * fresh data, then translates and lays out each row. MakeLabel runs twice per row, once for the
 * title and once for the value.
 */
#include "engine/gameservices/GameServicesPanel.h"

#include "engine/scene/GameObject.h"
#include "engine/text/Bidi.h"
#include "engine/core/Utf8.h"
#include "engine/ui/RtlTextLabel.h"
#include "engine/ui/Text.h"

namespace engine::gameservices {

void GameServicesPanel::Reflect(TypeBuilder<GameServicesPanel>& t) {
    t.Field("content", &GameServicesPanel::content)
        .Field("rowHeight", &GameServicesPanel::rowHeight)
        .Field("fontSize", &GameServicesPanel::fontSize)
        .Field("titleColor", &GameServicesPanel::titleColor)
        .Field("valueColor", &GameServicesPanel::valueColor)
        .Field("dimColor", &GameServicesPanel::dimColor)
        .Field("translations", &GameServicesPanel::translations)
        .Field("language", &GameServicesPanel::language)
        .Method("Open", &GameServicesPanel::Open)
        .Method("Close", &GameServicesPanel::Close)
        .Method("SetLanguage", &GameServicesPanel::SetLanguage);
}

void GameServicesPanel::Open() {
    gameObject().SetActive(true);
    Rebuild();
}

void GameServicesPanel::Close() { gameObject().SetActive(false); }

// A closed panel only stores the language; the next Open builds its rows in it.
void GameServicesPanel::SetLanguage(const std::string& shownLanguage) {
    language = shownLanguage;
    if (gameObject().activeSelf()) Rebuild();
}

const std::string& GameServicesPanel::Translate(const std::string& text) const {
    return engine::Translate(translations, language, text);
}

void GameServicesPanel::Rebuild() {
    // Hidden at once: destruction waits for the end of the frame, which is drawn before it.
    for (auto& row : rows_)
        if (row) {
            row->SetActive(false);
            Destroy(row.get());
        }
    rows_.clear();
    // Without content the old rows are still removed, but no new ones are made.
    if (!content) return;
    std::vector<Row> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GameObject* row = GameObject::Create(rows[i].title, &content->gameObject());
        auto* box = row->AddComponent<RectTransform>();
        // Anchors span the full width at the top edge, so sizeDelta adds only height. With
        // rowHeight 110 the third row (i = 2) starts at -220.
        box->anchorMin = {0, 1};
        box->anchorMax = {1, 1};
        box->pivot = {0.5f, 1};
        box->anchoredPosition = {0, -rowHeight * static_cast<float>(i)};
        box->sizeDelta = {0, rowHeight};
        // The title keeps a column of its own and wraps there, so a long (or translated) title
        // never runs into the value; a right-to-left title takes the right-hand column.
        const std::string& title = Translate(rows[i].title);
        // Direction comes from the translated title, not from language, so rows of one list can
        // differ.
        bool rightToLeft = Bidi::HasRightToLeft(Utf8::Decode(title).chars);
        // Left-to-right, the title spans 0 to 0.68 and the value 0.72 to 1; mirrored, they span
        // 0.32 to 1 and 0 to 0.28. Either way a gap of 0.04 remains.
        MakeLabel(row, title, rightToLeft ? 0.32f : 0, rightToLeft ? 1 : 0.68f, rightToLeft, rightToLeft,
                  rows[i].reached ? titleColor : dimColor);
        MakeLabel(row, Translate(rows[i].value), rightToLeft ? 0 : 0.72f, rightToLeft ? 0.28f : 1, !rightToLeft, rightToLeft,
                  rows[i].reached ? valueColor : dimColor);
        rows_.emplace_back(row);
    }
}

GameObject* GameServicesPanel::MakeLabel(GameObject* row, const std::string& text, float from, float to, bool right,
                                         bool rightToLeft, Color color) {
    // Tells the two labels apart by their flags: Rebuild passes equal ones for a title and
    // opposite ones for a value. A call that breaks this pairing gets the wrong name and wrapping.
    bool title = right == rightToLeft;
    GameObject* label = GameObject::Create(title ? "Title" : "Value", row);
    auto* box = label->AddComponent<RectTransform>();
    box->anchorMin = {from, 0};
    box->anchorMax = {to, 1};
    box->sizeDelta = {0, 0};
    // A plain text cannot shape: right-to-left text goes to the label that can.
    TextGraphic* textLabel = Bidi::HasRightToLeft(Utf8::Decode(text).chars) ? static_cast<TextGraphic*>(label->AddComponent<RtlTextLabel>())
                                                                            : label->AddComponent<Text>();
    textLabel->text = text;
    textLabel->fontSize = fontSize;
    textLabel->color = color;
    textLabel->raycastTarget = false;
    textLabel->alignment = right ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
    // Only titles wrap; a long value stays on one line and can run past its column.
    textLabel->horizontalOverflow = title ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
    textLabel->lineSpacing = 0.85f;
    return label;
}

}  // namespace engine::gameservices
