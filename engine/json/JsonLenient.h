#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/json/JsonConvert.h"

namespace engine {

// Reads JSON into a T the way a default-settings serializer does where text is expected: a
// number or a boolean there is taken as its text ("title": 5 reads as "5"). What has no
// sensible reading (an object or a list where text is expected, a string where a list is
// expected, a list item or dictionary entry of the wrong shape) is left at its default and
// its place is added to `skipped`, so one wrongly typed field costs that field, not the whole
// document. Only a top level that is not a T at all fails, as with JsonConvert.
class JsonLenient {
public:
    template <class T>
    static JsonRead<T> DeserializeObject(std::string_view text, std::vector<std::string>& skipped) {
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
        Json document;
        std::string error;
        if (!JsonParser::Parse(text, document, error)) return {std::nullopt, std::move(error)};
        JsonRead<T> strict = JsonConvert::FromValue<T>(document);
        if (strict.value || strict.error.empty()) return strict;
        std::vector<std::string> mended;
        if (!Mend<T>(document, "", mended)) return strict;  // the top level itself has no reading
        JsonRead<T> read = JsonConvert::FromValue<T>(document);
        if (read.value) skipped.insert(skipped.end(), mended.begin(), mended.end());
        return read;
    }

private:
    template <class T>
    struct Shape {
        static constexpr bool isList = false, isDictionary = false;
    };
    template <class U>
    struct Shape<std::vector<U>> {
        static constexpr bool isList = true, isDictionary = false;
        using Item = U;
    };
    template <class U>
    struct Shape<Dictionary<std::string, U>> {
        static constexpr bool isList = false, isDictionary = true;
        using Item = U;
    };

    static std::string Place(const std::string& place, std::string_view member) {
        return place.empty() ? std::string(member) : place + "." + std::string(member);
    }

    // Brings value into a shape T reads; false when it has none (the caller drops it).
    template <class T>
    static bool Mend(Json& value, const std::string& place, std::vector<std::string>& skipped) {
        if (value.is_null()) return true;
        if constexpr (std::is_same_v<T, std::string>) {
            if (value.is_number() || value.is_boolean()) value = value.dump();
            return value.is_string();
        } else if constexpr (Shape<T>::isList) {
            if (!value.is_array()) return false;
            Json kept = Json::array();
            for (std::size_t i = 0; i < value.size(); ++i) {
                std::string item = place + "[" + std::to_string(i) + "]";
                if (Mend<typename Shape<T>::Item>(value[i], item, skipped)) kept.push_back(std::move(value[i]));
                else skipped.push_back(item);
            }
            value = std::move(kept);
            return true;
        } else if constexpr (Shape<T>::isDictionary) {
            if (!value.is_object()) return false;
            Json kept = Json::object();
            for (auto& [key, member] : value.items()) {
                if (Mend<typename Shape<T>::Item>(member, Place(place, key), skipped)) kept[key] = std::move(member);
                else skipped.push_back(Place(place, key));
            }
            value = std::move(kept);
            return true;
        } else if constexpr (JsonRecord<T>) {
            if (!value.is_object()) return false;
            T probe{};
            VisitJsonFields(probe, [&](const char* name, auto& field) {
                auto member = value.find(name);
                if (member == value.end()) return;
                if (Mend<std::remove_cvref_t<decltype(field)>>(*member, Place(place, name), skipped)) return;
                skipped.push_back(Place(place, name));
                value.erase(member);
            });
            return true;
        } else {
            T probe{};
            JsonReadError error;
            return JsonCodec<T>::Read(value, probe, error);
        }
    }
};

}  // namespace engine
