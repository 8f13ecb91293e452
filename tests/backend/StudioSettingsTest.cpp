// The studio's settings page over a store that other processes share.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "backend/PgConnection.h"
#include "backend/SampleContent.h"

namespace snortlock::backend::testing {
namespace {

// The value of cookie `name` among a response's Set-Cookie headers.
std::string CookieValue(const httplib::Result& result, const std::string& name) {
    const std::string prefix = name + "=";
    for (const auto& [header, value] : result->headers)
        if (header == "Set-Cookie" && value.starts_with(prefix))
            return value.substr(prefix.size(), value.find(';') - prefix.size());
    return {};
}

class StudioSettingsTest : public ServerFixture {
protected:
    // Signs in as admin; the session's Cookie header.
    httplib::Headers SignIn() {
        auto form = client->Get("/studio/login");
        std::string csrf = CookieValue(form, "studio_login");
        auto signedIn = client->Post("/studio/login", {{"Cookie", "studio_login=" + csrf}},
                                     httplib::Params{{"csrf", csrf}, {"name", "admin"}, {"password", server->AdminCredential()}});
        std::string session = CookieValue(signedIn, "studio_session");
        EXPECT_FALSE(session.empty()) << signedIn->status << " " << signedIn->body;
        return {{"Cookie", "studio_session=" + session}};
    }
};

// Another process closed a category: the stored set changed, and this process has not been
// woken yet (here it is not woken at all). The page shows the set as stored.
TEST_F(StudioSettingsTest, ShowsTheClosedCategoriesAsStoredNow) {
    if (ChosenStore() != TestStore::Postgresql) GTEST_SKIP() << "one process is alone on a SQLite store";
    auto session = SignIn();
    const std::string category = SampleContent::kCategoryVideos;
    auto page = [&] { return client->Get("/studio/settings", session)->body; };
    ASSERT_NE(page().find(category + " (open)"), std::string::npos);

    // Written as the store writes it, without the notification that would wake this process.
    const std::string location = "/flamelink/environments/production/content/database/en-US/" + category + "/videos";
    PgConnection(StoreTarget(data.Path()))
        .Exec("INSERT INTO settings(key, value) VALUES('closed_locations', $1) ON CONFLICT(key) DO UPDATE SET value = $1",
              {Json::array({location}).dump()});
    EXPECT_NE(page().find(category + " (closed)"), std::string::npos);
}

}  // namespace
}  // namespace snortlock::backend::testing
