#pragma once
#include <string>

#include "engine/core/StaticEvent.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace Tessarin::ArabicSupport {

// Shows Arabic in the plain UI text of its scene object: the logical text shaped and reversed
// by ArabicFixer, and wrapped lines re-ordered so the beginning of the text is on top.
class ArabicTextUGUI : public engine::Component {
public:
    using TextChanaged = engine::StaticEvent<ArabicTextUGUI*>;  // TextChanaged(ArabicTextUGUI arabicTextUGUI)
    // After each update that showed a non-empty text.
    static inline TextChanaged OnTextChanaged;

    bool fix = true;  // false: shown unchanged
    std::string text;  // the logical text
    bool tashkeel = false;
    bool arabicNumbers = false;
    engine::Ref<engine::Text> textUGUI;
    std::string lastText;

    const std::string& Text() const { return text; }
    // Trimmed of white space at both ends, then shown.
    void SetText(const std::string& value);
    bool Tashkeel() const { return tashkeel; }
    void SetTashkeel(bool value);
    bool ArabicNumbers() const { return arabicNumbers; }
    void SetArabicNumbers(bool value);
    engine::Text* TextUGUI() const { return textUGUI.get(); }

    // Shows `text` unless it is what is shown already.
    void UpdateText();

    static void Reflect(engine::TypeBuilder<ArabicTextUGUI>& t);

protected:
    void Awake() override;
};

}  // namespace Tessarin::ArabicSupport
