#pragma once
#include <atomic>
#include <string>

namespace engine::realtime {

// The signed-in (anonymous) player. Valid until the backend stops accepting its refresh token.
class User {
public:
    User(std::string userId, std::string displayName) : userId_(std::move(userId)), displayName_(std::move(displayName)) {}

    bool IsValid() const { return valid_.load(std::memory_order_acquire); }
    const std::string& UserId() const { return userId_; }
    const std::string& DisplayName() const { return displayName_; }
    void Invalidate() { valid_.store(false, std::memory_order_release); }

private:
    std::string userId_;
    std::string displayName_;
    std::atomic<bool> valid_{true};
};

}  // namespace engine::realtime
