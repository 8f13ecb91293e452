#pragma once
#include <string>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// One pointer (the mouse, a finger, a scripted tap) as the event system routes it.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // target pixels, y down
    Vector2 pressPosition;  // where it went down
    Vector2 delta;          // since the previous event of this pointer
    GameObject* pointerEnter = nullptr;  // the top-most raycast target under it
    GameObject* pointerPress = nullptr;  // the object that took the press
    GameObject* pointerDrag = nullptr;   // the object being dragged
    bool dragging = false;
};

enum class KeyCode { Backspace, Return, Escape, Tab, Delete };

// Components receive pointer and keyboard events by implementing these. Events go to the
// nearest object, from the hit one upwards, whose component implements the interface.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) {}
    virtual void OnDrag(PointerEventData& data) = 0;
    virtual void OnEndDrag(PointerEventData& data) {}
    // False for handlers that follow the pointer from the press on (a slider's handle).
    virtual bool UseDragThreshold() const { return true; }
};
// The mouse resting over an object (touches do not hover).
class IPointerHoverHandler {
public:
    virtual ~IPointerHoverHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
// The selected object (the last one pressed that can be selected) gets these.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};
class IKeyboardHandler {
public:
    virtual ~IKeyboardHandler() = default;
    // UTF-8 text typed (one or more chars, from the platform's text input).
    virtual void OnTextInput(const std::string& text) = 0;
    virtual void OnKeyDown(KeyCode key) = 0;
};

}  // namespace engine
