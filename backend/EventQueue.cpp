#include "backend/EventQueue.h"

namespace snortlock::backend {

std::string EventQueue::Format(std::string_view name, std::string_view data) {
    std::string text;
    text.reserve(name.size() + data.size() + 16);
    text.append("event: ").append(name).append("\ndata: ").append(data).append("\n\n");
    return text;
}

void EventQueue::Push(std::shared_ptr<const std::string> event, Delivered delivered) {
    std::unique_lock lock(mutex_);
    if (ended_) return;
    bool wasEmpty = events_.empty();
    // The event at the head is one the server holds anyway (a first snapshot can be larger
    // than the cap): only what waits behind it is a backlog.
    if (!wasEmpty) queuedBytes_ += event->size();
    if (queuedBytes_ > kMaxQueuedBytes) {
        events_.clear();
        queuedBytes_ = 0;
        ended_ = true;
    } else {
        events_.push_back({std::move(event), std::move(delivered)});
        // The reader takes everything at once, so only the first event of a batch needs news.
        if (!wasEmpty) return;
    }
    Wake(lock);
}

bool EventQueue::End(std::string lastEvent) {
    std::unique_lock lock(mutex_);
    if (ended_) return false;
    if (!lastEvent.empty()) events_.push_back({std::make_shared<const std::string>(std::move(lastEvent)), {}});
    ended_ = true;
    Wake(lock);
    return true;
}

void EventQueue::Watch(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = wake ? std::make_shared<const std::function<void()>>(std::move(wake)) : nullptr;
}

void EventQueue::Wake(std::unique_lock<std::mutex>& lock) {
    // The copy keeps the function alive if Watch replaces it after the unlock, and calling it
    // unlocked lets it use the queue.
    auto wake = wake_;
    lock.unlock();
    if (wake) (*wake)();
}

EventQueue::Next EventQueue::Take(std::vector<std::shared_ptr<const std::string>>& out,
                                  std::vector<Delivered>& delivered) {
    std::lock_guard lock(mutex_);
    // The end is reported only once the queue is empty, so a last event is still read.
    if (events_.empty()) return ended_ ? Next::Ended : Next::Idle;
    for (auto& event : events_) {
        out.push_back(std::move(event.text));
        if (event.delivered) delivered.push_back(std::move(event.delivered));
    }
    events_.clear();
    queuedBytes_ = 0;
    return Next::Events;
}

}  // namespace snortlock::backend
