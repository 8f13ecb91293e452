#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A process-wide event: a list of listeners replaced as a whole by compare-and-swap on each
// subscription or removal, so raising never takes a lock and sees a consistent list.
// Listeners run in subscription order on the raising thread.
template <class... Args>
class StaticEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    StaticEvent() : list_(std::make_shared<const List>()) {}
    StaticEvent(const StaticEvent&) = delete;
    StaticEvent& operator=(const StaticEvent&) = delete;

    Id Subscribe(Handler handler) { return Add(Entry{NextId(), nullptr, {}, std::move(handler)}); }

    // Subscribes obj->method; Unsubscribe(obj, method) removes it again, as a handler named
    // after its source and event would be removed in OnDisable.
    template <class T>
    Id Subscribe(T* obj, void (T::*method)(Args...)) {
        return Add(Entry{NextId(), obj, MethodKey(method),
                         [obj, method](Args... args) { (obj->*method)(args...); }});
    }

    void Unsubscribe(Id id) {
        Replace([id](const Entry& e) { return e.id == id; });
    }

    template <class T>
    void Unsubscribe(T* obj, void (T::*method)(Args...)) {
        auto key = MethodKey(method);
        // Removes the last matching subscription, as removing one delegate from a list would.
        Replace([obj, key](const Entry& e) { return e.owner == obj && e.method == key; }, true);
    }

    // Removes every handler obj subscribed, for a listener that goes away with some attached.
    void UnsubscribeAll(const void* obj) {
        Replace([obj](const Entry& e) { return e.owner == obj; });
    }

    void Raise(Args... args) const {
        auto snapshot = list_.load();
        for (const auto& e : *snapshot) e.handler(args...);
    }

    // Calls only the handler subscribed under id, if it still is.
    void RaiseOne(Id id, Args... args) const {
        auto snapshot = list_.load();
        for (const auto& e : *snapshot)
            if (e.id == id) return e.handler(args...);
    }

    std::size_t Count() const { return list_.load()->size(); }
    void Clear() { list_.store(std::make_shared<const List>()); }

private:
    struct Entry {
        Id id;
        const void* owner;
        std::vector<unsigned char> method;
        Handler handler;
    };
    using List = std::vector<Entry>;

    template <class M>
    static std::vector<unsigned char> MethodKey(M method) {
        std::vector<unsigned char> bytes(sizeof(M));
        std::memcpy(bytes.data(), &method, sizeof(M));
        return bytes;
    }

    static Id NextId() {
        static std::atomic<Id> next{1};
        return next.fetch_add(1);
    }

    Id Add(Entry entry) {
        Id id = entry.id;
        auto current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            next->push_back(entry);
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange_weak(current, desired)) return id;
        }
    }

    template <class Pred>
    void Replace(Pred match, bool lastOnly = false) {
        auto current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            if (lastOnly) {
                for (auto it = next->rbegin(); it != next->rend(); ++it)
                    if (match(*it)) {
                        next->erase(std::next(it).base());
                        break;
                    }
            } else {
                std::erase_if(*next, match);
            }
            if (next->size() == current->size()) return;
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange_weak(current, desired)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace engine
