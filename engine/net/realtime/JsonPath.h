#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::realtime {

// Paths in the database tree: "/a/b", "a/b/" and "a//b" name the same node.
class JsonPath {
public:
    static std::vector<std::string> Split(std::string_view path);
    static std::string Join(const std::vector<std::string>& segments);

    // Whether a key may name a node: non-empty, none of . # $ [ ] / and no control characters.
    static bool IsValidKey(std::string_view key);
    // A path whose every segment is a valid key (the root, empty, is valid).
    static bool IsValidPath(std::string_view path);

    // The node at the segments, or nullptr when absent.
    static const nlohmann::json* Find(const nlohmann::json& root, const std::vector<std::string>& segments);

    // Sets the node at the segments, making the parents objects; null removes it. Objects left
    // empty are removed too, since empty objects do not exist in the database.
    static void Set(nlohmann::json& root, const std::vector<std::string>& segments, nlohmann::json value);

    // Drops null members and empty objects anywhere in the value.
    static void Normalize(nlohmann::json& value);
};

}  // namespace engine::realtime
