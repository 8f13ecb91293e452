#pragma once
#include <string>

#include "engine/scene/AuthoredEvent.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextGraphic.h"

namespace engine {

// A single-line text entry: pressing it starts editing, typed text is appended (Backspace
// removes the last char), Return or a press elsewhere ends editing. The text shows in
// `textComponent`; `placeholder` shows while the text is empty and not being edited.
class InputField : public Selectable, public IPointerClickHandler, public IKeyboardHandler {
public:
    Ref<TextGraphic> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // code points; 0: no limit
    AuthoredEvent<std::string> onValueChanged;
    AuthoredEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Invalid UTF-8 is replaced, the limit applied; fires onValueChanged when the text changes.
    void SetText(const std::string& text);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(PointerEventData& data) override;
    void OnDeselect() override;
    void OnTextInput(const std::string& text) override;
    void OnKeyDown(KeyCode key) override;

    static void Reflect(TypeBuilder<InputField>& t);

protected:
    void OnDisable() override;
    void LateUpdate() override;

private:
    std::string Sanitize(const std::string& text) const;
    void Set(const std::string& text, bool notify);
    void Show();

    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
