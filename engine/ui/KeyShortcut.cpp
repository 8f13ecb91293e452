/*
 * Turns a key name into a click on a button: Press goes through the KeyShortcut components,
 * filters them by key and button state, and hands a reachable object to the current EventSystem,
 * without which no key does anything.
 */
#include "engine/ui/KeyShortcut.h"

#include <algorithm>
#include <cctype>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace engine {

ENGINE_COMPONENT(KeyShortcut);

void KeyShortcut::Reflect(TypeBuilder<KeyShortcut>& t) { t.Field("key", &KeyShortcut::key); }

namespace {
bool SameKey(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

bool KeyShortcut::Press(std::string_view keyName) {
    auto* events = EventSystem::current();
    if (!events || !events->enabled() || keyName.empty()) return false;
    for (KeyShortcut* shortcut : Runtime::Current().FindObjectsOfType<KeyShortcut>()) {
        if (!shortcut->enabled() || !SameKey(shortcut->key, keyName)) continue;
        GameObject& object = shortcut->gameObject();
        auto* button = object.GetComponent<Button>();
        // A refused click does not end the search: the loop goes on to the next shortcut with the
        // same key.
        if (button && button->interactable && EventSystem::Reachable(object) && events->Click(object)) return true;
    }
    return false;
}

}  // namespace engine
