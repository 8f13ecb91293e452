#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/json/Json.h"

namespace engine::realtime {

enum class ChildEventType { Added, Changed, Removed };

struct ChildChange {
    ChildEventType type;
    std::string key;
    std::string rawJson;                // the new value; for a removal, the last value
    std::shared_ptr<const Json> value;  // the same value as a document
};

// The streamed location's tree as the client knows it. Applying a stream event yields the
// child events it causes; a whole-tree put (the first one, or the first after a reconnect)
// is diffed against the tree, so only what really changed is reported.
class ChildTree {
public:
    // put: the subtree at path is replaced (null removes it).
    std::vector<ChildChange> Put(const std::string& path, nlohmann::json data);
    // patch: the children of data are merged into the node at path.
    std::vector<ChildChange> Patch(const std::string& path, const nlohmann::json& data);

    const nlohmann::json& Value() const { return tree_; }

private:
    nlohmann::json ChildOrNull(const std::string& key) const;
    static void Compare(const std::string& key, const nlohmann::json& before, const nlohmann::json& after,
                        std::vector<ChildChange>& out);

    nlohmann::json tree_;
};

}  // namespace engine::realtime
