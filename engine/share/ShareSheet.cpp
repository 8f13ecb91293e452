/*
 * Collects a share's subject, title and text through chained setters, then hands them to the
 * clipboard or appends them to the outbox file. The choice and the outbox path are process-wide
 * settings shared by all sheets, read at the moment of sharing.
 */
#include "engine/share/ShareSheet.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
struct Settings {
    bool clipboard = false;
    std::string outbox;
};
Settings& settings() {
    static Settings s;
    return s;
}

// One write of a whole line with O_APPEND, so a line is never torn between two shares.
bool AppendLine(const std::string& path, const std::string& line) {
    // Mode 0600 applies only when the file is created, leaving it readable by its owner alone.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // close() comes first in the test so the descriptor is released even after a failed or short
    // write; its own error also counts as failure.
    return ::close(fd) == 0 && written;
}
}  // namespace

ShareSheet& ShareSheet::SetSubject(std::string subject) {
    content_.subject = std::move(subject);
    return *this;
}
ShareSheet& ShareSheet::SetTitle(std::string title) {
    content_.title = std::move(title);
    return *this;
}
ShareSheet& ShareSheet::SetText(std::string text) {
    content_.text = std::move(text);
    return *this;
}

void ShareSheet::UseClipboard(bool clipboard) { settings().clipboard = clipboard; }
bool ShareSheet::UsesClipboard() { return settings().clipboard; }
void ShareSheet::SetOutbox(std::string path) { settings().outbox = std::move(path); }
std::string ShareSheet::Outbox() {
    return settings().outbox.empty() ? Application::persistentDataPath() + "/share-outbox.jsonl" : settings().outbox;
}

std::string ShareSheet::ClipboardText(const ShareContent& content) {
    std::string text;
    for (const std::string* part : {&content.subject, &content.title}) {
        // Subject "Score", title "Score" and text "42" give "Score", a blank line, "42"; a title
        // of "New best" would get its own paragraph between them.
        if (part->empty() || (part == &content.title && content.title == content.subject)) continue;
        text += *part + "\n\n";
    }
    return text + content.text;
}

bool ShareSheet::Share() {
    if (settings().clipboard) {
        if (SDL_SetClipboardText(ClipboardText(content_).c_str()) != 0) {
            Log::Error(std::string("ShareSheet -> The clipboard refused the share: ") + SDL_GetError());
            return false;
        }
    } else {
        nlohmann::json line = {{"subject", content_.subject}, {"title", content_.title}, {"text", content_.text}};
        std::string path = Outbox();
        // Indent -1 keeps the object on one line, with line breaks in the text escaped. The
        // replace handler substitutes invalid UTF-8, where the default would throw.
        if (!AppendLine(path, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) {
            Log::Error("ShareSheet -> The share could not be written to " + path);
            return false;
        }
    }
    // Reached only after a successful handover, so listeners never confirm a failed share.
    OnShared.Raise(content_);
    return true;
}

}  // namespace engine
