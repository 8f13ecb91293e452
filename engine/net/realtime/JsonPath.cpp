/*
 * Splits and checks slash-separated paths, and reads or edits a JSON tree by their segments. The
 * edits keep to the rule that null and empty objects do not exist: Set normalizes the new value
 * first, so that an empty object counts as a removal, and prunes the parents a removal leaves
 * empty. Find reports null as absent.
 */
#include "engine/net/realtime/JsonPath.h"

namespace engine::realtime {

std::vector<std::string> JsonPath::Split(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The empty path gives no segments, and a//b gives a and b, since the empty piece fails slash
    // > start.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) segments.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return segments;
}

std::string JsonPath::Join(const std::vector<std::string>& segments) {
    std::string path;
    for (const auto& s : segments) {
        if (!path.empty()) path += '/';
        path += s;
    }
    return path;
}

bool JsonPath::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > 768) return false;
    // As unsigned char, UTF-8 bytes from 0x80 up do not turn negative and fall below 0x20 where
    // char is signed.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f) return false;
        if (c == '.' || c == '#' || c == '$' || c == '[' || c == ']' || c == '/') return false;
    }
    return true;
}

bool JsonPath::IsValidPath(std::string_view path) {
    for (const auto& segment : Split(path))
        if (!IsValidKey(segment)) return false;
    return true;
}

const nlohmann::json* JsonPath::Find(const nlohmann::json& root, const std::vector<std::string>& segments) {
    const nlohmann::json* node = &root;
    for (const auto& s : segments) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(s);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node->is_null() ? nullptr : node;
}

void JsonPath::Set(nlohmann::json& root, const std::vector<std::string>& segments, nlohmann::json value) {
    Normalize(value);
    if (segments.empty()) {
        root = std::move(value);
        return;
    }
    if (value.is_null()) {
        // Walk down, remove the leaf, then prune the parents that became empty.
        std::vector<nlohmann::json*> chain{&root};
        for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
            nlohmann::json* node = chain.back();
            if (!node->is_object()) return;
            auto it = node->find(segments[i]);
            if (it == node->end()) return;
            chain.push_back(&*it);
        }
        if (!chain.back()->is_object()) return;
        chain.back()->erase(segments.back());
        // Removing a/b from {"a":{"b":1}} empties a, so a is erased from the root, and the empty
        // root becomes null. The first parent that still has members ends the climb.
        for (std::size_t i = chain.size() - 1; i > 0; --i) {
            if (!chain[i]->empty()) break;
            chain[i - 1]->erase(segments[i - 1]);
        }
        if (root.is_object() && root.empty()) root = nullptr;
        return;
    }
    nlohmann::json* node = &root;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        // A scalar in the way is replaced: setting a/b to 2 in {"a":1} gives {"a":{"b":2}}. A
        // missing key is inserted as null by [] and made an object afterwards.
        if (!node->is_object()) *node = nlohmann::json::object();
        node = &(*node)[segments[i]];
    }
    if (!node->is_object()) *node = nlohmann::json::object();
    (*node)[segments.back()] = std::move(value);
}

void JsonPath::Normalize(nlohmann::json& value) {
    if (!value.is_object()) return;
    for (auto it = value.begin(); it != value.end();) {
        // Children go first, so that an object emptied by the call is gone before its parent is
        // tested: {"a":{"b":null}} ends as null.
        Normalize(*it);
        if (it->is_null() || (it->is_object() && it->empty())) {
            it = value.erase(it);
        } else {
            ++it;
        }
    }
    if (value.empty()) value = nullptr;
}

}  // namespace engine::realtime
