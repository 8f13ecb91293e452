#include "engine/prefs/PlayerPrefs.h"

namespace engine {

PreferenceStore& PlayerPrefs::Store() {
    // Never destroyed, so no save runs after the log is gone; the app calls Close() as it quits
    // (committed saves are on disk either way).
    static PreferenceStore* store = new PreferenceStore;
    return *store;
}

bool PlayerPrefs::Open(const std::string& path) { return Store().Open(path); }
void PlayerPrefs::Close() { Store().Close(); }
std::string PlayerPrefs::Path() { return Store().Path(); }

std::int32_t PlayerPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
    return Store().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, std::int32_t value) { Store().SetInt(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
void PlayerPrefs::SetString(const std::string& key, std::string_view value) { Store().SetString(key, value); }
bool PlayerPrefs::HasKey(const std::string& key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
bool PlayerPrefs::Save() { return Store().Save(); }

}  // namespace engine
