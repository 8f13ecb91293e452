/*
 * Serves anonymous sign-up and token refresh as two POST routes. Each checks the API key, then the
 * request's form, and leaves the accounts themselves to the Accounts object of the shared context.
 */
#include "backend/AccountsEndpoint.h"

#include "backend/Http.h"

namespace snortlock::backend {

// The handlers capture `this`, so the endpoint must outlive the router's use of them.
void AccountsEndpoint::Register(HttpRouter& server) {
    server.Post("/v1/accounts:signUp", [this](const HttpRequest& req, HttpResponse& res) {
        if (!context_.CheckApiKey(req, res)) return;
        if (!req.body.empty() && !Http::ParseBody(req)) return Http::Error(res, 400, "INVALID_JSON");
        // Taken after the key and body checks, so a malformed request does not use up the peer's
        // allowance. A result other than zero is the wait reported to the client.
        if (int wait = signUps_.Take(req.peer)) return Http::TooMany(res, wait);
        auto session = context_.GetAccounts().SignUp();
        Http::SendJson(res, 200,
                       Json{{"kind", "identitytoolkit#SignupNewUserResponse"},
                            {"idToken", session.idToken},
                            {"refreshToken", session.refreshToken},
                            {"expiresIn", std::to_string(session.expiresIn)},
                            {"localId", session.uid}});
    }, context_.ApiKeyGate());
    // The refresh form (application/x-www-form-urlencoded) arrives in params.
    server.Post("/v1/token", [this](const HttpRequest& req, HttpResponse& res) {
        if (!context_.CheckApiKey(req, res)) return;
        if (req.Param("grant_type") != "refresh_token" || !req.HasParam("refresh_token"))
            return Http::Error(res, 400, "INVALID_GRANT_TYPE");
        auto session = context_.GetAccounts().Refresh(req.Param("refresh_token"));
        // Refresh gives no session for a token it does not accept.
        if (!session) return Http::Error(res, 400, "INVALID_REFRESH_TOKEN");
        Http::SendJson(res, 200,
                       Json{{"id_token", session->idToken},
                            {"refresh_token", session->refreshToken},
                            {"expires_in", std::to_string(session->expiresIn)},
                            {"token_type", "Bearer"},
                            {"user_id", session->uid}});
    }, context_.ApiKeyGate());
}

}  // namespace snortlock::backend
