#pragma once
#include <string>
#include <string_view>

#include "engine/json/JsonConvert.h"

namespace engine {

// The engine's compact record writer and reader: one record's declared fields, in declaration
// order, without blanks. Reading fills the members present and leaves the rest at their defaults.
class JsonUtility {
public:
    template <JsonRecord T>
    static std::string ToJson(const T& record) {
        return JsonConvert::SerializeObject(record);
    }

    template <JsonRecord T>
    static JsonRead<T> FromJson(std::string_view text) {
        return JsonConvert::DeserializeObject<T>(text);
    }
};

}  // namespace engine
