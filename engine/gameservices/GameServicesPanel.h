#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/text/Translation.h"
#include "engine/ui/RectTransform.h"

namespace engine::gameservices {

// A game-services list the player opens from a button: one row per entry, a title on the
// left and a value on the right, made fresh each time it opens.
class GameServicesPanel : public Component {
public:
    // An achievement or board by id, with the title the player reads (the id when empty).
    struct Entry {
        std::string id;
        std::string title;
        const std::string& Shown() const { return title.empty() ? id : title; }
        template <class B>
        static void Reflect(B& b) {
            b.Field("id", &Entry::id).Field("title", &Entry::title);
        }
    };
    // One of the panel's texts (a title, "Locked", ...) in another language, as the platform's
    // own screens follow the player's language.
    using Translation = engine::Translation;
    std::vector<Translation> translations;
    // The language the rows are shown in: texts with a translation to it are replaced. Right-to-
    // left texts (Arabic, say) are shaped, and a row whose title is one is mirrored.
    std::string language;

    // Rows go under it, top to bottom.
    Ref<RectTransform> content;
    float rowHeight = 110;
    float fontSize = 44;
    Color titleColor = Color::White();
    Color valueColor{1.0f, 0.8f, 0.0f, 1.0f};
    // Locked achievements and empty boards.
    Color dimColor{0.55f, 0.6f, 0.7f, 1.0f};

    void Open();
    void Close();
    // Rebuilt at once when the panel is open.
    void SetLanguage(const std::string& shownLanguage);

    static void Reflect(TypeBuilder<GameServicesPanel>& t);

protected:
    struct Row {
        std::string title;
        std::string value;
        bool reached = false;
    };
    virtual std::vector<Row> Rows() const = 0;

private:
    void Rebuild();
    const std::string& Translate(const std::string& text) const;
    GameObject* MakeLabel(GameObject* row, const std::string& text, float from, float to, bool right, bool rightToLeft,
                          Color color);

    std::vector<Ref<GameObject>> rows_;
};

}  // namespace engine::gameservices
