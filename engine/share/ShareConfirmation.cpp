/*
 * Shows a panel after each share and hides it once its time is up. The share event sets the text
 * and a deadline in hideAt_, which Update compares with the game time; a negative deadline means
 * nothing is waiting to be hidden.
 */
#include "engine/share/ShareConfirmation.h"

#include "engine/scene/FieldCodec.h"
#include "engine/scene/GameObject.h"
#include "engine/share/ShareSheet.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

namespace engine {

ENGINE_COMPONENT(ShareConfirmation);

void ShareConfirmation::Reflect(TypeBuilder<ShareConfirmation>& t) {
    t.Field("panel", &ShareConfirmation::panel)
        .Field("message", &ShareConfirmation::message)
        .Field("clipboardMessage", &ShareConfirmation::clipboardMessage)
        .Field("outboxMessage", &ShareConfirmation::outboxMessage)
        .Field("seconds", &ShareConfirmation::seconds);
}

// Listens for the whole life of the object, as the panel it shows is hidden most of the time.
void ShareConfirmation::Awake() {
    ShareSheet::OnShared.Subscribe(this, &ShareConfirmation::ShareSheet_OnShared);
    if (panel) panel->SetActive(false);
}

void ShareConfirmation::OnDestroy() { ShareSheet::OnShared.UnsubscribeAll(this); }

void ShareConfirmation::ShareSheet_OnShared(const ShareContent&) {
    if (message) message->text = ShareSheet::UsesClipboard() ? clipboardMessage : outboxMessage;
    if (panel) panel->SetActive(true);
    // A new share replaces the deadline: with 2.5 seconds, shares at 10 and 11 hide the panel at
    // 13.5, not 12.5.
    hideAt_ = Time::time() + seconds;
}

void ShareConfirmation::Update() {
    // Update runs each frame, so the deadline is cleared below to hide the panel once only.
    if (hideAt_ < 0 || Time::time() < hideAt_) return;
    hideAt_ = -1;
    if (panel) panel->SetActive(false);
}

}  // namespace engine
