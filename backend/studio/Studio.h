#pragma once
#include <optional>
#include <string>

#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"
#include "backend/studio/StudioAccounts.h"
#include "backend/studio/StudioFigures.h"
#include "backend/studio/StudioPages.h"
#include "backend/studio/StudioSessions.h"
#include "backend/studio/TallyHistory.h"

namespace snortlock::backend {

class ClosedLocationsEndpoint;
class HouseAds;
class PushMessaging;
class RemoteConfig;

// The studio's page under /studio/: sign-in, overview (live), clips, analytics and settings.
// Its changes go through the same checked paths as the admin's requests: the database rules,
// the whole-MP4 check, the configuration rules, the closed-location and house-ad services.
class Studio {
public:
    struct Services {
        RemoteConfig& config;
        PushMessaging& push;
        HouseAds& ads;
        ClosedLocationsEndpoint& closed;
    };
    Studio(ServerContext& context, Services services);
    void Register(HttpRouter& server);

private:
    using Handler = void (Studio::*)(const HttpRequest&, HttpResponse&, StudioPages::Frame&);
    // A page for signed-in users only; a form's handler also needs the session's CSRF token.
    HttpRouter::Handler Page(Handler handler, bool form);

    void SignInPage(const HttpRequest& req, HttpResponse& res, const std::string& problem, int status);
    void SignIn(const HttpRequest& req, HttpResponse& res);
    void SignOut(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void Overview(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void OverviewFigures(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void Live(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void Clips(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void Clip(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void Analytics(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void Settings(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void SetConfig(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void SendPush(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void UploadClip(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void SetCategory(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void SetAdOutcome(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);
    void SetMinVersion(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame);

    StudioFigures::Overview Summary();
    // The settings page with the outcome of a change: "" refused nothing.
    void SettingsAfter(HttpResponse& res, StudioPages::Frame& frame, const std::string& done, const std::string& problem);
    // A database write as the admin, through the rules; "" or the reason it was refused.
    std::string WriteAsAdmin(const std::string& path, const Json& value, const std::optional<std::string>& ifMatch = {});
    // "; Path=/studio; HttpOnly; SameSite=Strict", and "; Secure" when the page came over https.
    std::string CookieAttributes(const HttpRequest& req) const;

    ServerContext& context_;
    Services services_;
    StudioAccounts accounts_;
    StudioSessions sessions_;
    SignInThrottle throttle_;
    TallyHistory history_;
};

}  // namespace snortlock::backend
