#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/MainThread.h"
#include "engine/core/StaticEvent.h"

namespace engine {

// A process-wide event that keeps the last value raised and hands it, once and on the main
// thread, to a handler subscribed after it was raised: a listener attached late still learns
// the current state (a push registration token) instead of waiting for the next change.
template <class T>
class StickyEvent {
public:
    using Event = StaticEvent<const T&>;
    using Handler = typename Event::Handler;
    using Id = typename Event::Id;

    Id Subscribe(Handler handler) { return Catch(events_.Subscribe(std::move(handler))); }

    template <class O>
    Id Subscribe(O* obj, void (O::*method)(const T&)) {
        return Catch(events_.Subscribe(obj, method));
    }

    void Unsubscribe(Id id) { events_.Unsubscribe(id); }

    template <class O>
    void Unsubscribe(O* obj, void (O::*method)(const T&)) {
        events_.Unsubscribe(obj, method);
    }

    void UnsubscribeAll(const void* obj) { events_.UnsubscribeAll(obj); }

    void Raise(const T& value) {
        {
            std::lock_guard lock(mutex_);
            last_ = value;
            ++version_;
        }
        events_.Raise(value);
    }

    // The value no longer stands (its source went away): nobody subscribing later gets it.
    void Forget() {
        std::lock_guard lock(mutex_);
        last_.reset();
        ++version_;
    }

    std::size_t Count() const { return events_.Count(); }

private:
    // Posted rather than called here: the subscriber is usually still setting itself up.
    Id Catch(Id id) {
        std::uint64_t version;
        {
            std::lock_guard lock(mutex_);
            if (!last_) return id;
            version = version_;
        }
        MainThread::Post([this, id, version] {
            std::optional<T> value;
            {
                std::lock_guard lock(mutex_);
                // A raise in between has reached the handler already; a forget withdrew it.
                if (version != version_) return;
                value = last_;
            }
            events_.RaiseOne(id, *value);
        });
        return id;
    }

    Event events_;
    mutable std::mutex mutex_;
    std::optional<T> last_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
