#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// Who may sign in to the studio's page: the admin (name "admin", the admin credential as the
// password) and the accounts made with `studio-user add`, whose passwords are kept only as
// argon2id hashes (libsodium) in the store, so every process of a scale-out knows them.
class StudioAccounts {
public:
    static constexpr const char* kAdminName = "admin";

    explicit StudioAccounts(ServerContext& context);
    // PUT /admin/studio/users/NAME {"password"} and DELETE, for the admin command.
    void Register(HttpRouter& server);

    // Why the account cannot be set, or "" once it is.
    std::string Set(const std::string& name, const std::string& password);
    void Remove(const std::string& name);
    std::vector<std::string> Names();
    // Whether the password is the account's; takes about as long for an unknown name.
    bool Verify(const std::string& name, const std::string& password);

private:
    ServerContext& context_;
    // Checked against when the name is unknown; made at the first sign-in, so that the admin
    // commands' short-lived servers do not pay for it.
    std::once_flag unknownOnce_;
    std::string unknownHash_;
};

}  // namespace snortlock::backend
