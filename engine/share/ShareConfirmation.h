#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

class Text;
struct ShareContent;

// Shows a short note after each share, so the player knows where it went: its panel comes up
// with the message for where shares go and hides again after `seconds`.
class ShareConfirmation : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> message;
    std::string clipboardMessage = "Copied! Paste it anywhere to share.";
    std::string outboxMessage = "Saved to the share outbox.";
    float seconds = 2.5f;

    static void Reflect(TypeBuilder<ShareConfirmation>& t);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShareSheet_OnShared(const ShareContent& content);

    float hideAt_ = -1;
};

}  // namespace engine
