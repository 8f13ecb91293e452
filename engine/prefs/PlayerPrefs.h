#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceStore.h"

namespace engine {

// The game's preference store: one process-wide PreferenceStore. The app opens it in its
// persistent data folder at start; until then (and in tests that never open it) it lives in
// memory only. Every write is committed by an explicit Save().
class PlayerPrefs {
public:
    static bool Open(const std::string& path);
    static void Close();
    static std::string Path();

    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetInt(const std::string& key, std::int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, std::string_view value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();

    static PreferenceStore& Store();
};

}  // namespace engine
