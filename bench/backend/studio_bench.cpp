// The studio page's two figures: the server's time for the clips page over a 20,000-clip
// catalogue, and how long after a verdict the open overview has its new figures (the tallies'
// event reaching the page's stream, then the figures fetched again).
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "BackendProcess.h"
#include "BenchFigures.h"
#include "EventStreamReader.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClips = 20000;
constexpr int kPageLoads = 30;
constexpr int kVerdicts = 30;
const std::string kCategory = "1709378831993";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string CookieValue(const httplib::Result& result, const std::string& name) {
    for (const auto& [header, value] : result->headers)
        if (header == "Set-Cookie" && value.starts_with(name + "=")) return value.substr(name.size() + 1, value.find(';') - name.size() - 1);
    return {};
}

// The mean server time of a route, from the server's own /metrics.
double ServerMs(httplib::Client& client, const std::string& route) {
    std::string text = client.Get("/metrics")->body;
    auto number = [&](const std::string& series) {
        std::smatch match;
        std::regex pattern(series + R"(\{route=")" + route + R"("\} ([0-9.e+-]+))");
        return std::regex_search(text, match, pattern) ? std::stod(match[1]) : 0.0;
    };
    double count = number("snortlock_request_seconds_count");
    return count ? 1000 * number("snortlock_request_seconds_sum") / count : 0;
}

}  // namespace

int main() {
    TempDir data;
    BackendProcess server(data.Path());
    auto client = server.Client();
    Json videos = Json::object(), votes = Json::object();
    for (int i = 0; i < kClips; ++i) {
        std::string key = "clip" + std::to_string(i);
        videos[key] = {{"uniqueKey", key}, {"url", server.Url() + "/files/clips/" + key + ".mp4"}, {"title", "Prank number " + std::to_string(i)}};
        votes[key] = {{"laughers", i % 97}, {"notLaughers", i % 89}};
    }
    client->Put(("/flamelink/environments/production/content/database/en-US/" + kCategory + "/videos.json?print=silent").c_str(),
                server.AdminHeaders(), videos.dump(), "application/json");
    client->Put(("/votes/" + kCategory + ".json?print=silent").c_str(), server.AdminHeaders(), votes.dump(), "application/json");
    client->Put("/admin/studio/users/bench", server.AdminHeaders(), R"({"password":"a bench password"})", "application/json");

    auto login = client->Get("/studio/login");
    std::string loginToken = CookieValue(login, "studio_login");
    httplib::Headers loginCookie = {{"Cookie", "studio_login=" + loginToken}};
    auto signedIn = client->Post("/studio/login", loginCookie,
                                 "csrf=" + loginToken + "&name=bench&password=a+bench+password", "application/x-www-form-urlencoded");
    httplib::Headers session = {{"Cookie", "studio_session=" + CookieValue(signedIn, "studio_session")}};

    std::vector<double> pageMs;
    for (int i = 0; i < kPageLoads; ++i) {
        // Sorted by laugh rate, filtered, deep in the pages: the whole catalogue is read each time.
        std::string target = "/studio/clips?sort=rate&page=" + std::to_string(1 + i * 7) + (i % 2 ? "&q=number+1" : "");
        auto started = Clock::now();
        auto page = client->Get(target.c_str(), session);
        pageMs.push_back(Ms(Clock::now() - started));
        if (!page || page->status != 200) {
            std::fprintf(stderr, "the clips page answered %d\n", page ? page->status : 0);
            return 1;
        }
    }
    std::printf("studio_clips_page_server_time_20000_clips: %.2f ms\n", ServerMs(*client, "/studio/clips"));
    std::printf("studio_clips_page_p50_20000_clips: %.2f ms\n", bench::Percentile(pageMs, 0.5));
    std::printf("studio_clips_page_p99_20000_clips: %.2f ms\n", bench::Percentile(pageMs, 0.99));

    EventStreamReader live(server.Url(), "/studio/live", session);
    if (!live.Next()) return 1;  // the tallies as they are
    std::vector<double> eventMs, updatedMs;
    for (int v = 0; v < kVerdicts; ++v) {
        auto started = Clock::now();
        client->Put(("/votes/" + kCategory + "/clip" + std::to_string(v) + ".json?print=silent").c_str(), server.AdminHeaders(),
                    Json{{"laughers", 1000 + v}, {"notLaughers", 0}}.dump(), "application/json");
        if (!live.Next()) return 1;
        eventMs.push_back(Ms(Clock::now() - started));
        auto figures = client->Get("/studio/overview-figures", session);
        if (!figures || figures->status != 200) return 1;
        updatedMs.push_back(Ms(Clock::now() - started));
    }
    std::printf("studio_live_event_delay_p50: %.2f ms\n", bench::Percentile(eventMs, 0.5));
    std::printf("studio_overview_update_delay_p50: %.2f ms\n", bench::Percentile(updatedMs, 0.5));
    std::printf("studio_overview_update_delay_p99: %.2f ms\n", bench::Percentile(updatedMs, 0.99));
    return 0;
}
