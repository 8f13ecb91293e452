/*
 * Turns raw pointer and keyboard input into calls on the handler interfaces of scene objects. A
 * press finds the top-most hit, moves the selection, and records under its pointer id which
 * objects took the down, click and drag parts; moves and the release then work from that record.
 * Keyboard input goes to the selected object instead. Handlers may disable this component in the
 * middle of a call, which clears the records, so the pointer methods check Accepting and the map
 * again before relying on them.
 */
#include "engine/ui/EventSystem.h"

#include "engine/scene/FieldCodec.h"

#include <cmath>

#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Transform.h"

namespace engine {

ENGINE_COMPONENT(EventSystem);

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) { t.Field("dragThreshold", &EventSystem::dragThreshold); }

namespace {

// The nearest handler of H from `from` upwards, and the object it sits on.
template <class H>
H* FindHandler(GameObject* from, GameObject** owner = nullptr) {
    // Disabled components are passed over, so the search climbs past them to an enabled handler
    // further up.
    for (GameObject* o = from; o; o = o->parent())
        for (const auto& c : o->Components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) {
                if (owner) *owner = o;
                return h;
            }
    return nullptr;
}

// Looks on the object itself and never at its parents. Later events of a gesture thus stay with
// the object chosen at the press, and are dropped if its handler has been disabled since.
template <class H>
H* HandlerOn(GameObject* object) {
    if (!object) return nullptr;
    for (const auto& c : object->Components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) return h;
    return nullptr;
}

bool IsSelfOrAncestor(const GameObject* candidate, const GameObject& of) {
    for (const GameObject* o = &of; o; o = o->parent())
        if (o == candidate) return true;
    return false;
}

// Drawn at some size: a panel scaled to nothing (popped out) or misplaced is not up.
bool IsUp(const RectLayout& layout) {
    Rect bounds = layout.PixelBounds();
    return bounds.width > 0 && bounds.height > 0;
}

}  // namespace

EventSystem* EventSystem::current() {
    return Runtime::HasCurrent() ? Runtime::Current().FindObjectOfType<EventSystem>() : nullptr;
}

bool EventSystem::Accepting() const { return isActiveAndEnabled(); }

void EventSystem::OnDisable() {
    // Later moves and releases of these presses find no entry and do nothing.
    pointers_.clear();
    // A point off the screen hits nothing, so the hovered object gets its exit.
    PointerHover({-1, -1});
}

GameObject* EventSystem::RaycastAll(Vector2 position) {
    // No finger lands off the screen, where hidden panels wait to slide in.
    if (position.x < 0 || position.y < 0 || position.x >= float(Screen::width()) || position.y >= float(Screen::height()))
        return nullptr;
    // The walk runs in drawing order, so the last match kept is the top-most one.
    GameObject* hit = nullptr;
    Canvas::WalkAll([&](const CanvasElement& e) {
        if (!e.graphic.raycastTarget || !e.blocksRaycasts) return;
        // An open modal panel matches even outside its own box, yet graphics drawn after it still
        // replace it as the hit.
        if (e.graphic.Raycast(position, e) || (e.graphic.modal && IsUp(e.layout))) hit = &e.graphic.gameObject();
    });
    return hit;
}

void EventSystem::PointerDown(Vector2 position, int pointerId) {
    if (!Accepting()) return;
    PointerState state;
    state.data.pointerId = pointerId;
    state.data.position = state.data.pressPosition = position;
    GameObject* hit = RaycastAll(position);
    state.data.pointerEnter = hit;

    GameObject* selectable = nullptr;
    FindHandler<ISelectHandler>(hit, &selectable);
    // Runs before the down handler, so the old selection is told first. A press on nothing
    // selectable passes nullptr and clears the selection.
    SetSelectedGameObject(selectable);

    GameObject *down = nullptr, *press = nullptr, *drag = nullptr;
    auto* downHandler = FindHandler<IPointerDownHandler>(hit, &down);
    FindHandler<IPointerClickHandler>(hit, &press);
    FindHandler<IDragHandler>(hit, &drag);
    state.down = down, state.press = press, state.drag = drag;
    state.data.pointerPress = press ? press : down;
    if (downHandler) downHandler->OnPointerDown(state.data);
    // The down handler may have disabled the event system; storing the press then would bring back
    // an entry that OnDisable had cleared.
    if (Accepting()) pointers_[pointerId] = std::move(state);
}

void EventSystem::PointerMove(Vector2 position, int pointerId) {
    if (!Accepting()) return;
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    // A copy, because the handlers below can clear the map and leave the iterator dangling.
    PointerState state = it->second;
    PointerEventData& data = state.data;
    data.delta = position - data.position;
    data.position = position;
    data.pointerEnter = RaycastAll(position);
    auto* drag = HandlerOn<IDragHandler>(state.drag.get());
    if (drag && !data.dragging) {
        Vector2 moved = position - data.pressPosition;
        // Measured from the press point, so small moves add up: with a threshold of 10, a move of
        // (6, 8) has length 10 and starts the drag.
        if (!drag->UseDragThreshold() || std::hypot(moved.x, moved.y) >= dragThreshold) {
            data.dragging = true;
            data.pointerDrag = state.drag.get();
            drag->OnBeginDrag(data);
        }
    }
    // The move that begins a drag also delivers its first OnDrag.
    if (drag && data.dragging) drag->OnDrag(data);
    // Written back only if the press still exists, so a pointer released or cleared by a handler
    // stays gone.
    if (Accepting() && pointers_.count(pointerId)) pointers_[pointerId] = std::move(state);
}

void EventSystem::PointerUp(Vector2 position, int pointerId) {
    auto it = pointers_.find(pointerId);
    if (!Accepting() || it == pointers_.end()) return;
    PointerState state = std::move(it->second);
    // Removed before any handler runs, so a nested release of the same pointer finds nothing.
    pointers_.erase(it);
    PointerEventData& data = state.data;
    data.delta = position - data.position;
    data.position = position;
    GameObject* hit = RaycastAll(position);
    data.pointerEnter = hit;

    if (auto* up = HandlerOn<IPointerUpHandler>(state.down.get())) up->OnPointerUp(data);
    GameObject* released = nullptr;
    auto* click = FindHandler<IPointerClickHandler>(hit, &released);
    // The nearest click handler under the release must be the one found at the press. Pressing a
    // button's label and releasing on its icon still counts, since both lead up to the button.
    if (click && released == state.press.get() && Accepting()) {
        lastClick_ = released;
        click->OnPointerClick(data);
    }
    // The drag end comes after the click and is sent even if the click handler disabled the event
    // system.
    if (data.dragging)
        if (auto* drag = HandlerOn<IDragHandler>(state.drag.get())) drag->OnEndDrag(data);
}

void EventSystem::PointerHover(Vector2 position) {
    GameObject* target = nullptr;
    // While input is off the target stays null, which turns this call into an exit.
    if (Accepting()) FindHandler<IPointerHoverHandler>(RaycastAll(position), &target);
    GameObject* previous = hovered_.get();
    if (target == previous) return;
    // Stored before the callbacks, so a nested call already sees the new state.
    hovered_ = target;
    PointerEventData data;
    data.position = position;
    data.pointerEnter = target;
    if (auto* h = HandlerOn<IPointerHoverHandler>(previous)) h->OnPointerExit(data);
    if (auto* h = HandlerOn<IPointerHoverHandler>(target)) h->OnPointerEnter(data);
}

GameObject* EventSystem::Tap(Vector2 position) {
    // Cleared first, so a tap that clicks nothing returns nullptr and not an earlier result.
    lastClick_ = nullptr;
    PointerDown(position);
    PointerUp(position);
    GameObject* clicked = lastClick_;
    lastClick_ = nullptr;
    return clicked;
}

bool EventSystem::Click(GameObject& target) {
    auto* transform = target.GetComponent<Transform>();
    if (!transform || !target.activeInHierarchy()) return false;
    GameObject* clicked = Tap(transform->WorldLayout().Center());
    // Searches from the target upwards, so tapping a label counts when the button above it ran the
    // click.
    return clicked && IsSelfOrAncestor(clicked, target);
}

bool EventSystem::Reachable(const GameObject& target) {
    auto* transform = target.GetComponent<Transform>();
    if (!transform || !target.activeInHierarchy()) return false;
    // Climbs from the hit to the target, so a hit on a child counts; no events are sent and no
    // click handler is needed.
    for (const GameObject* hit = RaycastAll(transform->WorldLayout().Center()); hit; hit = hit->parent())
        if (hit == &target) return true;
    return false;
}

bool EventSystem::Typing() const { return HandlerOn<IKeyboardHandler>(selected_.get()) != nullptr; }

void EventSystem::TextInput(const std::string& utf8) {
    if (!Accepting()) return;
    if (auto* keyboard = HandlerOn<IKeyboardHandler>(selected_.get())) keyboard->OnTextInput(utf8);
}

void EventSystem::KeyDown(KeyCode key) {
    if (!Accepting()) return;
    if (auto* keyboard = HandlerOn<IKeyboardHandler>(selected_.get())) keyboard->OnKeyDown(key);
}

GameObject* EventSystem::currentSelectedGameObject() const { return selected_.get(); }

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    GameObject* previous = selected_.get();
    if (previous == selected) return;
    // Set before the callbacks, so a handler that selects the same object again returns early and
    // does not recurse.
    selected_ = selected;
    if (auto* h = HandlerOn<ISelectHandler>(previous)) h->OnDeselect();
    if (auto* h = HandlerOn<ISelectHandler>(selected)) h->OnSelect();
}

}  // namespace engine
