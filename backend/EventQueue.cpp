#include "backend/EventQueue.h"

namespace snortlock::backend {

std::string EventQueue::Format(std::string_view name, std::string_view data) {
    std::string text;
    text.reserve(name.size() + data.size() + 16);
    text.append("event: ").append(name).append("\ndata: ").append(data).append("\n\n");
    return text;
}

void EventQueue::Push(std::shared_ptr<const std::string> event, Delivered delivered) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        queuedBytes_ += event->size();
        if (queuedBytes_ > kMaxQueuedBytes) {
            events_.clear();
            queuedBytes_ = 0;
            ended_ = true;
        } else {
            events_.push_back({std::move(event), std::move(delivered)});
        }
    }
    ready_.notify_one();
}

bool EventQueue::End(std::string lastEvent) {
    {
        std::lock_guard lock(mutex_);
        if (ended_) return false;
        if (!lastEvent.empty()) events_.push_back({std::make_shared<const std::string>(std::move(lastEvent)), {}});
        ended_ = true;
    }
    ready_.notify_one();
    return true;
}

EventQueue::Next EventQueue::Wait(std::string& out, std::vector<Delivered>& delivered, Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    ready_.wait_until(lock, deadline, [&] { return !events_.empty() || ended_; });
    if (events_.empty()) return ended_ ? Next::Ended : Next::Idle;
    for (auto& event : events_) {
        out += *event.text;
        if (event.delivered) delivered.push_back(std::move(event.delivered));
    }
    events_.clear();
    queuedBytes_ = 0;
    return Next::Events;
}

}  // namespace snortlock::backend
