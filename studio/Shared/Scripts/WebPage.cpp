/*
 * Vets an address by its scheme and characters before passing it to the platform.
 */
#include "studio/Shared/Scripts/WebPage.h"

#include <algorithm>
#include <cctype>

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace Tarn::Shared {

bool WebPage::IsWebAddress(const std::string& url) {
    auto lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool scheme = lower.starts_with("https://") || lower.starts_with("http://");
    // One space, control character or DEL refuses the whole address, while bytes from 0x80 up
    // pass.
    bool printable = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
    return scheme && printable;
}

bool WebPage::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        engine::Log::Warning(engine::Format("WebPage -> Not opening '{0}': not a web address", url));
        return false;
    }
    return engine::Application::OpenURL(url);
}

}  // namespace Tarn::Shared
