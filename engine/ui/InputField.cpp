/*
 * A single-line text field whose editing state follows the event system's selection. A click
 * activates and selects it; Return, Escape, losing the selection or being disabled ends the edit.
 * Typing and Backspace both go through Set, which cleans the text, refreshes the label and then
 * reports the change.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Utf8.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"

namespace engine {

ENGINE_COMPONENT(InputField);

void InputField::Reflect(TypeBuilder<InputField>& t) {
    t.Inherit<Selectable>()
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("text", &InputField::text_)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

std::string InputField::Sanitize(const std::string& text) const {
    Utf8::Decoded decoded = Utf8::Decode(text);
    std::vector<char32_t>& chars = decoded.chars;
    std::erase_if(chars, [](char32_t c) { return c == U'\n' || c == U'\r'; });  // single line
    // The limit counts code points, not bytes; 0 or less means no limit.
    if (characterLimit > 0 && chars.size() > static_cast<std::size_t>(characterLimit)) chars.resize(characterLimit);
    return Utf8::Encode(chars);
}

void InputField::Set(const std::string& text, bool notify) {
    std::string clean = Sanitize(text);
    // Compared after cleaning: with a limit of 5, typing "x" after "hello" is cut back to "hello"
    // and reports nothing.
    bool changed = clean != text_;
    text_ = std::move(clean);
    Show();
    if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& text) { Set(text, true); }
void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused_ = true;
    if (auto* events = EventSystem::current(); events && events->currentSelectedGameObject() != &gameObject())
        events->SetSelectedGameObject(&gameObject());
    Show();
}

void InputField::DeactivateInputField() {
    // Makes onEndEdit run once per edit: after Return, the later deselect stops here.
    if (!focused_) return;
    focused_ = false;
    Show();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnTextInput(const std::string& text) {
    if (focused_ && IsInteractable()) SetText(text_ + text);
}

void InputField::OnKeyDown(KeyCode key) {
    if (!focused_) return;
    switch (key) {
    case KeyCode::Backspace: {
        Utf8::Decoded decoded = Utf8::Decode(text_);
        // Cuts where the last code point starts, so a two-byte character goes as a whole.
        if (!decoded.chars.empty()) SetText(text_.substr(0, decoded.byteOffsets[decoded.chars.size() - 1]));
        break;
    }
    case KeyCode::Return:
    // Escape keeps the typed text, just as Return does.
    case KeyCode::Escape:
        DeactivateInputField();
        break;
    default:
        break;
    }
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Refreshed here so that the caret blinks without any input.
    Show();
}

void InputField::Show() {
    if (auto* label = textComponent.get()) {
        // A caret at the end of the text while editing, blinking once a second.
        bool caret = focused_ && std::fmod(Time::unscaledTime(), 1.0) < 0.5;
        // The caret exists only in the label; text_, the limit and the callbacks never see it.
        label->text = caret ? text_ + "|" : text_;
    }
    // The hint disappears as soon as editing starts, even while the text is empty.
    if (auto* hint = placeholder.get()) hint->SetEnabled(text_.empty() && !focused_);
}

}  // namespace engine
