/*
 * Creates anonymous accounts and trades a refresh token for a new id token. The store is given
 * only the token's SHA-256 hash, so Refresh hashes what it receives to find the user.
 */
#include "backend/Accounts.h"

#include "backend/Crypto.h"

namespace snortlock::backend {

Accounts::Session Accounts::SignUp() {
    Session session;
    session.uid = Crypto::RandomToken(21);
    session.refreshToken = Crypto::RandomToken(32);
    store_.InsertUser(session.uid, Crypto::Sha256Hex(session.refreshToken), TokenService::Now());
    session.idToken = tokens_.Issue(session.uid);
    session.expiresIn = tokens_.LifetimeSeconds();
    return session;
}

std::optional<Accounts::Session> Accounts::Refresh(const std::string& refreshToken) {
    auto uid = store_.FindUserByRefreshHash(Crypto::Sha256Hex(refreshToken));
    if (!uid) return std::nullopt;
    // The refresh token goes back unchanged and stays usable for later refreshes.
    return Session{*uid, tokens_.Issue(*uid), refreshToken, tokens_.LifetimeSeconds()};
}

}  // namespace snortlock::backend
