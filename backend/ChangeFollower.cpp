#include "backend/ChangeFollower.h"

#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

// A missed notification costs at most this long; it also bounds how long a stop waits.
constexpr std::chrono::milliseconds kPollEvery{200};

}  // namespace

ChangeFollower::ChangeFollower(Store& store, std::function<void()> catchUp)
    : store_(store), catchUp_(std::move(catchUp)), thread_([this] { Run(); }) {}

ChangeFollower::~ChangeFollower() {
    stopping_ = true;
    thread_.join();
}

void ChangeFollower::Run() {
    bool lost = false;
    while (!stopping_) {
        try {
            auto signal = store_.ListenForChanges();
            // What was committed while nobody listened.
            catchUp_();
            if (lost) engine::Log::Info("Database -> following the change log again");
            lost = false;
            while (!stopping_) {
                signal->Wait(kPollEvery);
                catchUp_();
            }
        } catch (const std::exception& error) {
            if (!lost) engine::Log::Warning(std::string("Database -> lost the change log: ") + error.what());
            lost = true;
            std::this_thread::sleep_for(kPollEvery);
        }
    }
}

}  // namespace snortlock::backend
