#include "backend/ListenerIndex.h"

namespace snortlock::backend {

struct ListenerIndex::Node {
    Node* parent = nullptr;
    std::string key;
    std::unordered_map<std::string, std::unique_ptr<Node>> children;
    std::unique_ptr<Listeners> listeners;
};

ListenerIndex::ListenerIndex() : root_(std::make_unique<Node>()) {}

ListenerIndex::~ListenerIndex() = default;

ListenerIndex::Node* ListenerIndex::Child(Node* node, const std::string& key) const {
    auto it = node->children.find(key);
    return it == node->children.end() ? nullptr : it->second.get();
}

ListenerIndex::Listeners& ListenerIndex::Add(const DbPath& location, Stream stream) {
    Node* node = root_.get();
    for (const auto& key : location.Segments()) {
        auto& child = node->children[key];
        if (!child) {
            child = std::make_unique<Node>();
            child->parent = node;
            child->key = key;
        }
        node = child.get();
    }
    if (!node->listeners) node->listeners = std::make_unique<Listeners>(Listeners{location, {}, {}});
    where_[stream.queue.get()] = {node, node->listeners->streams.size()};
    node->listeners->streams.push_back(std::move(stream));
    return *node->listeners;
}

void ListenerIndex::Remove(const EventQueue* queue) {
    auto found = where_.find(queue);
    if (found == where_.end()) return;
    auto [node, index] = found->second;
    where_.erase(found);
    auto& streams = node->listeners->streams;
    if (index + 1 != streams.size()) {
        streams[index] = std::move(streams.back());
        where_[streams[index].queue.get()].index = index;
    }
    streams.pop_back();
    if (!streams.empty()) return;
    node->listeners.reset();
    // Prunes the branch up to the first node still in use.
    while (node->parent && !node->listeners && node->children.empty()) {
        Node* parent = node->parent;
        parent->children.erase(node->key);
        node = parent;
    }
}

void ListenerIndex::Below(Node* top, const std::function<void(Node*)>& visit) {
    std::vector<Node*> pending;
    for (auto& [key, child] : top->children) pending.push_back(child.get());
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->listeners) visit(node);
        for (auto& [key, child] : node->children) pending.push_back(child.get());
    }
}

void ListenerIndex::ForEach(const std::function<void(Listeners&)>& visit) {
    if (root_->listeners) visit(*root_->listeners);
    Below(root_.get(), [&](Node* node) { visit(*node->listeners); });
}

std::vector<ListenerIndex::Reached> ListenerIndex::Reach(const DbPath& base, const Entries& entries) {
    std::vector<Reached> reached;
    Node* node = root_.get();
    if (node->listeners) reached.push_back({node->listeners.get(), true});
    for (const auto& key : base.Segments()) {
        node = Child(node, key);
        if (!node) return reached;  // nothing listens at or below the base
        if (node->listeners) reached.push_back({node->listeners.get(), true});
    }
    Node* baseNode = node;
    std::unordered_map<Node*, size_t> slots;  // a location reached by several entries is one
    auto slotOf = [&](Node* at) -> Reached& {
        auto [it, added] = slots.try_emplace(at, reached.size());
        if (added) reached.push_back({at->listeners.get()});
        return reached[it->second];
    };
    for (size_t e = 0; e < entries.size(); ++e) {
        const auto& below = entries[e].first.Segments();
        Node* at = baseNode;
        for (size_t depth = base.Depth(); at && depth < below.size(); ++depth) {
            at = Child(at, below[depth]);
            if (at && at->listeners && depth + 1 < below.size()) slotOf(at).inside.push_back(e);
        }
        if (!at) continue;
        // Everything listened to at or below the entry's location: its value was replaced.
        if (at != baseNode && at->listeners) slotOf(at).replaced = true;
        Below(at, [&](Node* inside) { slotOf(inside).replaced = true; });
    }
    return reached;
}

}  // namespace snortlock::backend
