#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/text/Translation.h"

namespace engine {

class TextGraphic;
struct ShareContent;

// Shows a short note after each share, so the player knows where it went, and when a page
// could not be opened: its panel comes up with the message and hides again after `seconds`.
// The messages follow the language set by SetLanguage through `translations`.
class ShareConfirmation : public Component {
public:
    Ref<GameObject> panel;
    Ref<TextGraphic> message;
    std::string clipboardMessage = "Copied! Paste it anywhere to share.";
    std::string outboxMessage = "Saved to the share outbox.";
    std::string openFailedMessage = "The page could not be opened: no browser was found.";
    float seconds = 2.5f;
    std::vector<Translation> translations;
    std::string language;

    void SetLanguage(const std::string& shownLanguage);

    static void Reflect(TypeBuilder<ShareConfirmation>& t);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShareSheet_OnShared(const ShareContent& content);
    void Application_OnUrlOpenFailed(const std::string& reason);
    void Show(const std::string& note);

    float hideAt_ = -1;
};

}  // namespace engine
