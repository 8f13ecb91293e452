#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Lifetime.h"
#include "engine/net/realtime/ChildTree.h"
#include "engine/net/realtime/DataSnapshot.h"
#include "engine/net/realtime/EventStream.h"

namespace engine::realtime {

class Database;

// The child events of one path, from one event stream shared by all its handlers. The tree is
// kept and diffed on the network thread; handlers run on the main thread. When the server
// cancels the stream or refuses it, every handler gets the error once and is dropped; a later
// subscription starts a new stream. So does a stream the server keeps ending before its
// first event.
class ChildListener {
public:
    using Handler = std::function<void(const ChildChangedEventArgs&)>;

    ChildListener(Database& database, std::string path);
    ~ChildListener();

    void Subscribe(std::uint64_t id, ChildEventType type, Handler handler);
    void Unsubscribe(std::uint64_t id);

private:
    struct Entry {
        std::uint64_t id;
        ChildEventType type;
        Handler handler;
    };

    net::HttpRequest MakeRequest();
    void OnEnd(const EventStream::End& end);
    void Deliver(const ChildChange& change);
    void Cancel(const std::string& message);
    static void Raise(const std::vector<Entry>& handlers, ChildEventType type, const ChildChangedEventArgs& args);

    Database& database_;
    std::string path_;
    std::vector<Entry> handlers_;
    // Written by the network thread while the stream is open, reset on the main thread after it ended.
    std::shared_ptr<ChildTree> tree_ = std::make_shared<ChildTree>();
    // What the handlers have been told, for a handler that subscribes later.
    std::map<std::string, DataSnapshot> known_;
    std::unique_ptr<EventStream> stream_;
    // Streams in a row that the server ended cleanly before their first event.
    static constexpr int kEmptyEndsBeforeCancel = 3;
    int emptyEnds_ = 0;
    net::Lifetime lifetime_;
};

}  // namespace engine::realtime
