/*
 * Checks how the backend hands out, refreshes, refuses and expires the tokens of its accounts,
 * over HTTP against a running server. A token is mostly judged by using it: a catalogue read
 * answers 200 if the server accepts it and 401 if not. Tests that need another setting or
 * environment drop the fixture's server and start a new one before they sign up.
 */
#include "backend/Accounts.h"

#include <gtest/gtest.h>

#include <thread>

#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

class AccountsTest : public ServerFixture {
protected:
    int ReadCatalogue(const std::string& token) {
        return client->Get(("/flamelink/environments/production/content/database.json?auth=" + token).c_str())->status;
    }
    // The status is checked with EXPECT, so the body is parsed even after a mismatch. Refusals
    // must therefore carry JSON too, or the parse throws.
    Json Refresh(const std::string& refreshToken, int expectedStatus = 200) {
        auto result = client->Post("/v1/token?key=test", "grant_type=refresh_token&refresh_token=" + refreshToken,
                                   "application/x-www-form-urlencoded");
        EXPECT_EQ(result->status, expectedStatus) << result->body;
        return Json::parse(result->body);
    }
};

TEST_F(AccountsTest, SignUpAndRefreshGiveWorkingTokensOfTheSameUser) {
    Json session = server->SignUp();
    for (const char* field : {"idToken", "refreshToken", "expiresIn", "localId"})
        EXPECT_TRUE(session[field].is_string()) << field;
    // The lifetime is a string of seconds, not a number. Sign-up answers in camel case (localId),
    // refresh in snake case (user_id).
    EXPECT_EQ(session["expiresIn"], "3600");
    EXPECT_EQ(ReadCatalogue(session["idToken"]), 200);

    Json refreshed = Refresh(session["refreshToken"]);
    EXPECT_EQ(refreshed["user_id"], session["localId"]);
    EXPECT_EQ(refreshed["expires_in"], "3600");
    EXPECT_TRUE(refreshed["refresh_token"].is_string());
    EXPECT_EQ(ReadCatalogue(refreshed["id_token"]), 200);

    EXPECT_TRUE(Refresh("not-a-refresh-token", 400).contains("error"));
    EXPECT_NE(server->SignUp()["localId"], session["localId"]);
}

// One peer cannot mint accounts without end: past the setting's count a minute a sign-up is
// answered 429 with a Retry-After; refreshes and the players' own writes go on.
TEST_F(AccountsTest, SignUpsPerPeerAreLimitedByTheSetting) {
    server.reset();
    Start({"--sign-ups-per-minute", "5"});
    std::vector<Json> sessions;
    // These five use up the minute's allowance, so the sixth below is the first to be refused.
    for (int i = 0; i < 5; ++i) sessions.push_back(server->SignUp());
    auto refused = client->Post("/v1/accounts:signUp?key=test", "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_GE(std::stoi(refused->get_header_value("Retry-After")), 1);
    EXPECT_TRUE(Json::parse(refused->body).contains("error"));
    // The first session refreshes and the last one reads after the refusal, which shows that the
    // limit holds back sign-ups alone.
    EXPECT_EQ(Refresh(sessions[0]["refreshToken"])["user_id"], sessions[0]["localId"]);
    EXPECT_EQ(ReadCatalogue(sessions[4]["idToken"]), 200);
    EXPECT_EQ(BackendProcess::Run({"serve", "--data", data.Path().string(), "--sign-ups-per-minute", "0"}).first, 2);
}

TEST_F(AccountsTest, ForgedOrMalformedTokensAre401) {
    std::string token = server->SignUp()["idToken"];
    std::string payload = token.substr(0, token.find('.'));
    std::string tampered = token;
    // Swaps in a character that is sure to differ: 'A' becomes 'B', anything else becomes 'A'.
    tampered[1] = tampered[1] == 'A' ? 'B' : 'A';
    // In turn: a changed payload, no dot, nothing after the dot, no token at all, and one
    // character too many.
    for (const std::string& bad : {tampered, payload, payload + ".", std::string("garbage"), token + "x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ReadCatalogue(bad), 401);
    }
    auto bearer = client->Get("/flamelink.json", {{"Authorization", "Bearer " + tampered}});
    EXPECT_EQ(bearer->status, 401);
    auto admin = client->Get("/flamelink.json", {{"Authorization", "Admin wrong"}});
    EXPECT_EQ(admin->status, 401);
}

TEST_F(AccountsTest, ExpiredTokensAre401AndRevokeTheirStreams) {
    server.reset();
    Start({"--token-lifetime", "1"});
    Json session = server->SignUp();
    EXPECT_EQ(session["expiresIn"], "1");
    // The stream has to open within the token's single second, or the first event would not be the
    // put.
    auto stream = Listen("/votes", session["idToken"]);
    auto first = stream->Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "put");
    auto revoked = stream->Next();
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->name, "auth_revoked");
    EXPECT_EQ(revoked->data, "credential is no longer valid");
    EXPECT_TRUE(stream->WaitEnded());
    EXPECT_EQ(ReadCatalogue(session["idToken"]), 401);
    // The refresh token outlives the id token.
    EXPECT_EQ(ReadCatalogue(Refresh(session["refreshToken"])["id_token"]), 200);
}

TEST_F(AccountsTest, ATokenSecretFromTheEnvironmentIsUsedInsteadOfTheFile) {
    server.reset();
    // Set before Start(), because a process takes its environment when it is launched.
    setenv("SNORTLOCK_BACKEND_TOKEN_SECRET", "one-secret", 1);
    Start();
    std::string token = server->SignUp()["idToken"];
    server.reset();
    setenv("SNORTLOCK_BACKEND_TOKEN_SECRET", "another-secret", 1);
    Start();
    // Were the variable ignored in favour of one stored secret, both servers would share it and
    // the token would still read 200.
    EXPECT_EQ(ReadCatalogue(token), 401);
    // Servers started by later tests would otherwise inherit the secret.
    unsetenv("SNORTLOCK_BACKEND_TOKEN_SECRET");
}

}  // namespace
}  // namespace snortlock::backend::testing
