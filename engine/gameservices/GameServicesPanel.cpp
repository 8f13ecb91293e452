#include "engine/gameservices/GameServicesPanel.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace engine::gameservices {

void GameServicesPanel::Reflect(TypeBuilder<GameServicesPanel>& t) {
    t.Field("content", &GameServicesPanel::content)
        .Field("rowHeight", &GameServicesPanel::rowHeight)
        .Field("fontSize", &GameServicesPanel::fontSize)
        .Field("titleColor", &GameServicesPanel::titleColor)
        .Field("valueColor", &GameServicesPanel::valueColor)
        .Field("dimColor", &GameServicesPanel::dimColor)
        .Method("Open", &GameServicesPanel::Open)
        .Method("Close", &GameServicesPanel::Close);
}

void GameServicesPanel::Open() {
    gameObject().SetActive(true);
    Rebuild();
}

void GameServicesPanel::Close() { gameObject().SetActive(false); }

void GameServicesPanel::Rebuild() {
    // Hidden at once: destruction waits for the end of the frame, which is drawn before it.
    for (auto& row : rows_)
        if (row) {
            row->SetActive(false);
            Destroy(row.get());
        }
    rows_.clear();
    if (!content) return;
    std::vector<Row> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GameObject* row = GameObject::Create(rows[i].title, &content->gameObject());
        auto* box = row->AddComponent<RectTransform>();
        box->anchorMin = {0, 1};
        box->anchorMax = {1, 1};
        box->pivot = {0.5f, 1};
        box->anchoredPosition = {0, -rowHeight * static_cast<float>(i)};
        box->sizeDelta = {0, rowHeight};
        // The title keeps a column of its own and wraps there, so a long (or translated) title
        // never runs into the value.
        MakeLabel(row, rows[i].title, 0, 0.68f, false, rows[i].reached ? titleColor : dimColor);
        MakeLabel(row, rows[i].value, 0.72f, 1, true, rows[i].reached ? valueColor : dimColor);
        rows_.emplace_back(row);
    }
}

GameObject* GameServicesPanel::MakeLabel(GameObject* row, const std::string& text, float from, float to, bool right,
                                         Color color) {
    GameObject* label = GameObject::Create(right ? "Value" : "Title", row);
    auto* box = label->AddComponent<RectTransform>();
    box->anchorMin = {from, 0};
    box->anchorMax = {to, 1};
    box->sizeDelta = {0, 0};
    auto* textLabel = label->AddComponent<Text>();
    textLabel->text = text;
    textLabel->fontSize = fontSize;
    textLabel->color = color;
    textLabel->raycastTarget = false;
    textLabel->alignment = right ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
    textLabel->horizontalOverflow = right ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
    textLabel->lineSpacing = 0.85f;
    return label;
}

}  // namespace engine::gameservices
