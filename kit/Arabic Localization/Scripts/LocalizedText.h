/*
 * Holds the authored locale entries and the link to the text component they are written to; the
 * base class calls in with each new locale.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/Arabic Support/Scripts/ArabicTextUGUI.h"
#include "kit/Localization/Scripts/LocalizedComponent.h"

namespace Tessarin::ArabicLocalization {

// Gives the ArabicTextUGUI of its scene object the current locale's text.
class LocalizedText : public Localization::LocalizedComponent {
public:
    struct Local {
        std::string key;  // locale code
        std::string text;
        static void Reflect(engine::RecordBuilder<Local>& r);
    };

    // Passed to the lookup, which uses it when the wanted locale has no entry.
    bool fallbackToDefault = true;
    std::vector<Local> locals;

    static void Reflect(engine::TypeBuilder<LocalizedText>& t);

protected:
    void Awake() override;
    void LocalizationManager_OnLocalizaionChanged(const std::string& local) override;

private:
    // Found once in Awake and null when the object has no such component, in which case locale
    // changes do nothing.
    engine::Ref<ArabicSupport::ArabicTextUGUI> mText;
};

}  // namespace Tessarin::ArabicLocalization
