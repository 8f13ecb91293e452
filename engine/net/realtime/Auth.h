#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Lifetime.h"
#include "engine/net/Task.h"
#include "engine/net/realtime/User.h"

namespace engine::realtime {

class App;

// Anonymous sign-in. The refresh token is kept in the owner-only store so that the same
// player comes back across runs; the id token lives in memory only and is refreshed before it
// expires. Tokens never reach the log.
class Auth {
public:
    explicit Auth(App& app);
    ~Auth();

    static Auth& DefaultInstance();

    // Resumes the stored player when the backend still knows them, else signs up a new one.
    net::Task<std::shared_ptr<User>> SignInAnonymouslyAsync();
    std::shared_ptr<User> CurrentUser() const { return user_; }
    // The current id token, empty when signed out (main thread).
    const std::string& IdToken() const { return idToken_; }
    // Whether the current id token is past the lifetime it was issued with.
    bool IdTokenExpired() const;
    // Gets a new id token now (after a 401 or a revoked stream); done(true) when there is one.
    void Refresh(std::function<void(bool ok)> done);

private:
    struct Grant {
        std::string idToken;
        std::string refreshToken;
        std::string userId;
        long long expiresInSeconds = 0;
    };
    void SignUp(net::TaskSource<std::shared_ptr<User>> source);
    void Accept(const Grant& grant);
    void ScheduleRefresh(long long expiresInSeconds);
    void FinishRefresh(bool ok);

    App& app_;
    std::shared_ptr<User> user_;
    std::string idToken_;
    std::chrono::steady_clock::time_point idTokenExpires_{};
    std::string refreshToken_;
    bool refreshing_ = false;
    std::vector<std::function<void(bool)>> refreshWaiters_;
    std::uint64_t refreshTicket_ = 0;
    net::Lifetime lifetime_;
};

}  // namespace engine::realtime
