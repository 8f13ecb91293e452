#pragma once
#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// Presses the button on its object when `key` is pressed, as a tap at the button's centre
// would: only while the button is interactable and nothing covers it, so the verdict keys do
// nothing under an open panel and Escape reaches only the topmost panel's close button.
class KeyShortcut : public Component {
public:
    // A key name as the keyboard layer gives it: "Escape", "Return", "Space", "L"...;
    // compared ignoring letter case.
    std::string key;

    // Presses the first reachable button bound to `keyName`; false when none took it.
    static bool Press(std::string_view keyName);

    static void Reflect(TypeBuilder<KeyShortcut>& t);
};

}  // namespace engine
