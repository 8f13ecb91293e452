/*
 * Keeps the chosen locale in PlayerPrefs and announces it to subscribers, at Start and on each
 * Switch. The locale is read from the store on each request, so this object holds no copy that
 * could go stale.
 */
#include "kit/Localization/Scripts/LocalizationManager.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"

namespace Tessarin::Localization {

using engine::PlayerPrefs;

ENGINE_COMPONENT(LocalizationManager);

void LocalizationManager::Reflect(engine::TypeBuilder<LocalizationManager>& t) {
    t.Field("defaultLocal", &LocalizationManager::defaultLocal)
        .Field("defaultLocalizedTextDataSet", &LocalizationManager::defaultLocalizedTextDataSet)
        .Method("Switch", &LocalizationManager::Switch);
}

void LocalizationManager::Awake() {
    // The first instance to wake takes the role; a later one destroys its own game object.
    if (!instance)
        instance = this;
    else if (instance.get() != this)
        engine::Destroy(&gameObject());
    engine::DontDestroyOnLoad(&gameObject());
}

// GetLocal fills in defaultLocal, so subscribers get the default code when nothing is stored.
void LocalizationManager::Start() { OnLocalizaionChanged.Raise(GetLocal()); }

void LocalizationManager::Switch(const std::string& local) {
    // Stored before the event is raised, so a handler that calls GetLocal already reads the new
    // locale.
    PlayerPrefs::SetString(PlayerPrefsKey, local);
    PlayerPrefs::Save();
    OnLocalizaionChanged.Raise(local);
}

std::string LocalizationManager::GetLocal() const { return PlayerPrefs::GetString(PlayerPrefsKey, defaultLocal); }

std::optional<std::string> LocalizationManager::GetText(const std::string& key, bool fallbackToDefault) const {
    if (!defaultLocalizedTextDataSet) return std::nullopt;
    return defaultLocalizedTextDataSet->GetLocalizedText(key, fallbackToDefault);
}

bool LocalizationManager::SameLocal(std::string_view a, std::string_view b) {
    // The loop indexes both strings by the size of a, so the lengths must agree first.
    if (a.size() != b.size()) return false;
    // Folds only A to Z: EN equals en, while any other character must match exactly.
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

std::string LocalizationManager::StoredLocal() { return PlayerPrefs::GetString(PlayerPrefsKey, ""); }

}  // namespace Tessarin::Localization
