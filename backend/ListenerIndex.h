#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/Auth.h"
#include "backend/DbPath.h"
#include "backend/EventQueue.h"
#include "backend/JsonTree.h"

namespace snortlock::backend {

// The open event streams, indexed by the location they listen to: a write finds the streams it
// reaches by walking its own paths, and a stream that closes is found by its queue, so neither
// costs time in proportion to every stream open. Not thread-safe.
class ListenerIndex {
public:
    struct Stream {
        std::shared_ptr<EventQueue> queue;
        Auth reader;
    };
    struct Listeners {
        DbPath location;
        std::vector<Stream> streams;
        // The first event of a new stream, shared by every stream of the location until the
        // next change there (a thousand players open the same catalogue).
        std::shared_ptr<const std::string> snapshot;
    };
    using Entries = std::vector<std::pair<DbPath, Json>>;
    // A location a write reaches, and how.
    struct Reached {
        Listeners* listeners;
        bool atOrAboveBase = false;  // every entry falls inside it
        bool replaced = false;       // an entry is at or above it: its whole value changed
        std::vector<size_t> inside;  // otherwise: the entries below it, in write order
    };

    ListenerIndex();
    ~ListenerIndex();

    // The listeners of `location` after `stream` joined them.
    Listeners& Add(const DbPath& location, Stream stream);
    void Remove(const EventQueue* queue);
    size_t Count() const { return where_.size(); }
    void ForEach(const std::function<void(Listeners&)>& visit);
    // The locations with listeners that a write of `entries` below `base` changes.
    std::vector<Reached> Reach(const DbPath& base, const Entries& entries);

private:
    struct Node;
    struct Place {
        Node* node;
        size_t index;  // in node's streams
    };
    Node* Child(Node* node, const std::string& key) const;
    // Every node with listeners in the subtree of `top`, `top` itself left out.
    static void Below(Node* top, const std::function<void(Node*)>& visit);

    std::unique_ptr<Node> root_;
    std::unordered_map<const EventQueue*, Place> where_;
};

}  // namespace snortlock::backend
