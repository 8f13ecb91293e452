#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace Tessarin::SoundManagment {

// One preference as an authoring tool lists it: its kind, its key and its value as text.
struct PlayerPrefsEntry {
    enum class Type { String = 0, Integer = 1, Float = 2 };

    Type type = Type::String;
    std::string Key;
    std::string value;

    template <class B>
    static void Reflect(B& b) {
        b.Field("type", &PlayerPrefsEntry::type).Field("Key", &PlayerPrefsEntry::Key).Field("value", &PlayerPrefsEntry::value);
    }
};

}  // namespace Tessarin::SoundManagment

template <>
struct engine::EnumNames<Tessarin::SoundManagment::PlayerPrefsEntry::Type> {
    using Type = Tessarin::SoundManagment::PlayerPrefsEntry::Type;
    static std::vector<std::pair<const char*, Type>> Get() {
        return {{"String", Type::String}, {"Integer", Type::Integer}, {"Float", Type::Float}};
    }
};
