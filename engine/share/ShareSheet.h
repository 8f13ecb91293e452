#pragma once
#include <string>

#include "engine/core/StaticEvent.h"

namespace engine {

// What is handed to the share sheet.
struct ShareContent {
    std::string subject;
    std::string title;
    std::string text;
};

// The desktop's share sheet. With a window the share goes to the system clipboard, ready to
// be pasted into any app; headless it is appended to an outbox file, one JSON object a line.
// Shares are not observed further: the player may paste or not.
class ShareSheet {
public:
    ShareSheet& SetSubject(std::string subject);
    ShareSheet& SetTitle(std::string title);
    ShareSheet& SetText(std::string text);
    // Hands the share over, then raises OnShared. False when it could not be handed over
    // (logged).
    bool Share();

    // Raised on the main thread after each share that was handed over, for a confirmation.
    static inline StaticEvent<const ShareContent&> OnShared;

    // The clipboard needs the window's video system; the runner switches to it with a window.
    static void UseClipboard(bool clipboard);
    static bool UsesClipboard();
    // The outbox: "share-outbox.jsonl" in the persistent data folder unless set.
    static void SetOutbox(std::string path);
    static std::string Outbox();
    // The clipboard's text for a share: subject, the title where it differs, then the text.
    static std::string ClipboardText(const ShareContent& content);

private:
    ShareContent content_;
};

}  // namespace engine
