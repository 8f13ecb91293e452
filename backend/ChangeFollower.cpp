#include "backend/ChangeFollower.h"

#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

// A missed notification costs at most this long; it also bounds how long a stop waits.
constexpr std::chrono::milliseconds kPollEvery{200};

}  // namespace

ChangeFollower::ChangeFollower(Store& store, Feeds feeds)
    : store_(store), feeds_(std::move(feeds)), thread_([this] { Run(); }) {}

ChangeFollower::~ChangeFollower() {
    stopping_ = true;
    thread_.join();
}

void ChangeFollower::CatchUpAll() {
    for (const auto& [topic, catchUp] : feeds_) catchUp();
}

void ChangeFollower::Run() {
    bool lost = false;
    while (!stopping_) {
        try {
            auto signal = store_.ListenForChanges();
            // What was committed while nobody listened.
            CatchUpAll();
            if (lost) engine::Log::Info("Database -> following the change log again");
            lost = false;
            auto everyFeedBy = std::chrono::steady_clock::now() + kPollEvery;
            while (!stopping_) {
                auto topics = signal->Wait(kPollEvery);
                // Also while one topic keeps signalling, the others are read every so often.
                if (topics.empty() || std::chrono::steady_clock::now() >= everyFeedBy) {
                    CatchUpAll();
                    everyFeedBy = std::chrono::steady_clock::now() + kPollEvery;
                    continue;
                }
                for (auto topic : topics)
                    if (auto feed = feeds_.find(topic); feed != feeds_.end()) feed->second();
            }
        } catch (const std::exception& error) {
            if (!lost) engine::Log::Warning(std::string("Database -> lost the change log: ") + error.what());
            lost = true;
            std::this_thread::sleep_for(kPollEvery);
        }
    }
}

}  // namespace snortlock::backend
