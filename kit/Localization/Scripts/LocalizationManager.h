#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/StaticEvent.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/Localization/Scripts/LocalizedTextDataSet.h"

namespace Tessarin::Localization {

// Owns the player's chosen locale: reads it from the preference store, changes it and announces
// each change to the localized components. One persistent instance lives for the whole run.
class LocalizationManager : public engine::Component {
public:
    using LocalizaionChanged = engine::StaticEvent<const std::string&>;  // LocalizaionChanged(string local)
    static inline LocalizaionChanged OnLocalizaionChanged;
    static inline const std::string PlayerPrefsKey = "PLAYERPREFS_LOCALIZAION_LOCAL";

    // Used when no locale is stored, and as the fallback of every lookup.
    std::string defaultLocal = "en";
    LocalizedTextDataSetAsset defaultLocalizedTextDataSet;

    static LocalizationManager* Instance() { return instance.get(); }

    // Stores and saves `local` and announces it, every time, even when it is the current one.
    void Switch(const std::string& local);
    // The stored locale, or defaultLocal when none is stored.
    std::string GetLocal() const;
    // The text of `key` from the default data set; none without a data set.
    std::optional<std::string> GetText(const std::string& key, bool fallbackToDefault) const;

    // Locale codes are equal ordinally, letter case ignored.
    static bool SameLocal(std::string_view a, std::string_view b);
    // The stored locale read directly, "" when none is stored: what localized components apply
    // on their first frame.
    static std::string StoredLocal();

    static void Reflect(engine::TypeBuilder<LocalizationManager>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    static inline engine::Ref<LocalizationManager> instance;
};

}  // namespace Tessarin::Localization
