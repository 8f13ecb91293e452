#pragma once
#include <map>
#include <string>

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EventInterfaces.h"

namespace engine {

// Routes pointer and keyboard input to the UI. A pointer event goes to the top-most graphic
// under it whose raycast flag is on (canvas groups may let taps through), then up to the
// nearest object that handles it. While the event system is disabled every input is ignored.
// Windows, the headless runner, tests and autoplay all feed it the same way.
class EventSystem : public Component {
public:
    // The event system of the running scene (enabled or not), or nullptr.
    static EventSystem* current();

    // Pixels drawn past which a press turns into a drag.
    float dragThreshold = 10;

    void PointerDown(Vector2 position, int pointerId = 0);
    void PointerMove(Vector2 position, int pointerId = 0);
    void PointerUp(Vector2 position, int pointerId = 0);
    // The mouse moving with no button down: hover enter and exit; off the screen exits.
    void PointerHover(Vector2 position);
    // Down and up at one point; returns the object whose click handler ran, or nullptr.
    GameObject* Tap(Vector2 position);
    // Taps the centre of `target` as a player would (whatever lies on top gets the tap);
    // true when the click reached `target` or one of its children.
    bool Click(GameObject& target);

    void TextInput(const std::string& utf8);
    void KeyDown(KeyCode key);

    // The top-most raycast target under a pixel, or nullptr (always off the screen).
    static GameObject* RaycastAll(Vector2 position);
    // True when a tap at the centre of `target` would land on it or one of its children.
    static bool Reachable(const GameObject& target);
    // True while the selected object takes typing (a text field): keys are its own then.
    bool Typing() const;

    GameObject* currentSelectedGameObject() const;
    void SetSelectedGameObject(GameObject* selected);

    static void Reflect(TypeBuilder<EventSystem>& t);

protected:
    void OnDisable() override;

private:
    struct PointerState {
        PointerEventData data;
        Ref<GameObject> down;   // took OnPointerDown, gets OnPointerUp
        Ref<GameObject> press;  // the click handler pressed
        Ref<GameObject> drag;   // the drag handler under the press
    };
    bool Accepting() const;

    std::map<int, PointerState> pointers_;
    Ref<GameObject> hovered_;
    Ref<GameObject> selected_;
    GameObject* lastClick_ = nullptr;
};

}  // namespace engine
