/*
 * Shows a timed note on a panel after a share or a failed URL open. Both event handlers pick a
 * message and pass it to Show, which translates it, reveals the panel and stores the time to hide
 * it in hideAt_. Update hides the panel once that time is reached.
 */
#include "engine/share/ShareConfirmation.h"

#include "engine/app/Application.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/GameObject.h"
#include "engine/share/ShareSheet.h"
#include "engine/time/Time.h"
#include "engine/ui/TextGraphic.h"

namespace engine {

ENGINE_COMPONENT(ShareConfirmation);

void ShareConfirmation::Reflect(TypeBuilder<ShareConfirmation>& t) {
    t.Field("panel", &ShareConfirmation::panel)
        .Field("message", &ShareConfirmation::message)
        .Field("clipboardMessage", &ShareConfirmation::clipboardMessage)
        .Field("outboxMessage", &ShareConfirmation::outboxMessage)
        .Field("openFailedMessage", &ShareConfirmation::openFailedMessage)
        .Field("seconds", &ShareConfirmation::seconds)
        .Field("translations", &ShareConfirmation::translations)
        .Field("language", &ShareConfirmation::language)
        .Method("SetLanguage", &ShareConfirmation::SetLanguage);
}

// Listens for the whole life of the object, as the panel it shows is hidden most of the time.
void ShareConfirmation::Awake() {
    ShareSheet::OnShared.Subscribe(this, &ShareConfirmation::ShareSheet_OnShared);
    Application::OnUrlOpenFailed.Subscribe(this, &ShareConfirmation::Application_OnUrlOpenFailed);
    if (panel) panel->SetActive(false);
}

void ShareConfirmation::OnDestroy() {
    // Subscriptions left behind would call into a destroyed component.
    ShareSheet::OnShared.UnsubscribeAll(this);
    Application::OnUrlOpenFailed.UnsubscribeAll(this);
}

// A note already on screen keeps its text; the new language applies from the next Show.
void ShareConfirmation::SetLanguage(const std::string& shownLanguage) { language = shownLanguage; }

void ShareConfirmation::ShareSheet_OnShared(const ShareContent&) {
    Show(ShareSheet::UsesClipboard() ? clipboardMessage : outboxMessage);
}

void ShareConfirmation::Application_OnUrlOpenFailed(const std::string&) { Show(openFailedMessage); }

void ShareConfirmation::Show(const std::string& note) {
    if (message) message->text = Translate(translations, language, note);
    if (panel) panel->SetActive(true);
    // A second note restarts the wait: with seconds at 2, notes at times 10 and 11 hide the panel
    // at 13.
    hideAt_ = Time::time() + seconds;
}

void ShareConfirmation::Update() {
    if (hideAt_ < 0 || Time::time() < hideAt_) return;
    // A negative value means no hide is pending, so later frames leave the panel alone.
    hideAt_ = -1;
    if (panel) panel->SetActive(false);
}

}  // namespace engine
