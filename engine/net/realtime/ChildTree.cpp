/*
 * Applies put and patch events to a local JSON tree and reports what they did to its top-level
 * children. For a write below the root, the affected children are copied first, JsonPath::Set
 * changes the tree, and Compare turns each before and after pair into at most one event. A change
 * deep inside a child is therefore reported as that child's change, with its whole new value. Null
 * stands for a missing child throughout.
 */
#include "engine/net/realtime/ChildTree.h"

#include <set>

#include "engine/net/realtime/JsonPath.h"

namespace engine::realtime {
namespace {

ChildChange MakeChange(ChildEventType type, const std::string& key, const nlohmann::json& value) {
    return {type, key, value.dump(), std::make_shared<const Json>(value)};
}

}  // namespace

// Returns a copy, since the callers keep it as the old value while the tree is overwritten. A root
// that is not an object has no children.
nlohmann::json ChildTree::ChildOrNull(const std::string& key) const {
    if (!tree_.is_object()) return nullptr;
    auto it = tree_.find(key);
    return it == tree_.end() ? nlohmann::json() : *it;
}

void ChildTree::Compare(const std::string& key, const nlohmann::json& before, const nlohmann::json& after,
                        std::vector<ChildChange>& out) {
    // Removing a child that was not there causes no event.
    if (before.is_null() && after.is_null()) return;
    if (before.is_null()) {
        out.push_back(MakeChange(ChildEventType::Added, key, after));
    } else if (after.is_null()) {
        out.push_back(MakeChange(ChildEventType::Removed, key, before));
    } else if (before != after) {
        out.push_back(MakeChange(ChildEventType::Changed, key, after));
    }
}

std::vector<ChildChange> ChildTree::Put(const std::string& path, nlohmann::json data) {
    std::vector<ChildChange> changes;
    auto segments = JsonPath::Split(path);
    if (!segments.empty()) {
        // With {"a":{"x":1}}, a put of 2 at /a/x reports Changed for a with {"x":2}.
        const std::string key = segments.front();
        nlohmann::json before = ChildOrNull(key);
        JsonPath::Set(tree_, segments, std::move(data));
        Compare(key, before, ChildOrNull(key), changes);
        return changes;
    }
    // The root is replaced without going through Set, so its data is normalized here, before the
    // comparison.
    JsonPath::Normalize(data);
    nlohmann::json before = std::move(tree_);
    tree_ = std::move(data);
    static const nlohmann::json empty = nlohmann::json::object();
    // A null or scalar root counts as having no children, so such a put removes every old child.
    // Going from {"a":1,"b":2} to {"b":3,"c":4} reports a removed, then b changed and c added.
    const auto& oldChildren = before.is_object() ? before : empty;
    const auto& newChildren = tree_.is_object() ? tree_ : empty;
    for (auto it = oldChildren.begin(); it != oldChildren.end(); ++it)
        if (!newChildren.contains(it.key())) changes.push_back(MakeChange(ChildEventType::Removed, it.key(), *it));
    for (auto it = newChildren.begin(); it != newChildren.end(); ++it) {
        auto old = oldChildren.find(it.key());
        Compare(it.key(), old == oldChildren.end() ? nlohmann::json() : *old, *it, changes);
    }
    return changes;
}

std::vector<ChildChange> ChildTree::Patch(const std::string& path, const nlohmann::json& data) {
    std::vector<ChildChange> changes;
    if (!data.is_object()) return changes;
    auto base = JsonPath::Split(path);
    // The children touched: each patched member at the root, else the one child on the path.
    std::set<std::string> touched;
    if (base.empty()) {
        for (auto it = data.begin(); it != data.end(); ++it) {
            auto segments = JsonPath::Split(it.key());
            if (!segments.empty()) touched.insert(segments.front());
        }
    } else {
        touched.insert(base.front());
    }
    // The old values are taken before any write, and compared after the last one, so a patch of
    // a/x and a/y at the root gives one event for a.
    std::vector<std::pair<std::string, nlohmann::json>> before;
    for (const auto& key : touched) before.emplace_back(key, ChildOrNull(key));
    for (auto it = data.begin(); it != data.end(); ++it) {
        // A patched member's name may itself be a path: base a with member x/y writes a/x/y.
        auto segments = base;
        auto extra = JsonPath::Split(it.key());
        segments.insert(segments.end(), extra.begin(), extra.end());
        JsonPath::Set(tree_, segments, *it);
    }
    for (const auto& [key, old] : before) Compare(key, old, ChildOrNull(key), changes);
    return changes;
}

}  // namespace engine::realtime
