#pragma once
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/net/realtime/JsonPath.h"

namespace nettest {

// A scripted stand-in for the backend, for tests about the client's flow: a JSON tree with
// ETags and one event channel, sign-up and refresh, configuration, analytics and push. Knobs
// let a test make it fail in the ways a real server or network does.
class FakeBackend {
public:
    FakeBackend();

    void Start() { server_.Start(); }
    ~FakeBackend() { Stop(); }
    void Stop();
    std::string Url() const { return server_.Url(); }

    // Settings for a client of this server.
    std::string Settings(const std::string& extra = "") const {
        return R"({"databaseUrl":")" + Url() + R"(","apiKey":"k","projectId":"p","appId":"a")" + extra + "}";
    }

    nlohmann::json Get(const std::string& path);
    // Writes as an admin would, telling the open streams of `streamPath`.
    void Set(const std::string& path, nlohmann::json value);
    // Writes without telling anyone (a change made while the client was away).
    void SetQuietly(const std::string& path, nlohmann::json value);

    // The open event streams of one database path.
    SseChannel& Channel(const std::string& path);
    SseChannel push;
    std::string pushBacklog;
    std::atomic<bool> pushSendsToken{true};  // the push stream opens with the device's token

    std::atomic<int> signUps{0}, refreshes{0}, fetches{0}, puts{0};
    // Failure knobs.
    std::atomic<int> conflictsToForce{0};  // PUTs answered 412 after a rival write
    std::atomic<bool> writesDown{false};   // PUTs answered 503
    std::atomic<int> slowWriteMs{0};       // PUTs applied, then answered this late
    std::atomic<bool> analyticsDown{false};
    std::atomic<bool> configDown{false};
    std::atomic<int> signUpFailures{0};
    std::atomic<bool> streamRefused{false};
    std::atomic<bool> tokenRequired{false};  // data requests without a token answered 403, as the rules do
    std::atomic<bool> writesRefused{false};  // PUTs answered 403 whatever the token
    std::atomic<int> signUpAttempts{0};
    std::atomic<int> refreshStatus{0};  // refreshes answered with this status and refreshBody
    std::string refreshBody;
    // The first read (GET) or write of a path answered with this status instead, as a proxy or
    // a busy server may; a 429 says "Retry-After: 2".
    std::map<std::string, int> firstReadAnswer, firstWriteAnswer;
    // A path refused to every token, as the admin closes a location, until opened again.
    void SetClosed(const std::string& path, bool isClosed);
    std::atomic<bool> portalTakesWrites{false};  // writes answered 200 with a captive portal's page
    // Write ids kept as a server that keeps them does: echoed on the answers that name one,
    // with the retention when set; a repeat of a kept id is answered as written.
    std::atomic<bool> keepsWriteIds{false};
    std::string writeIdRetention;
    void ForgetWriteIds();
    nlohmann::json config = nlohmann::json::object();
    std::string configAnswer;  // when set, every fetch is answered with this text
    int configVersion = 1;
    std::vector<nlohmann::json> events;
    std::vector<int> batches;
    std::vector<std::string> attemptedEventIds;  // in every batch that came, answered or not
    std::vector<std::string> idTokens;

private:
    std::string NewIdToken(const std::string& uid);

    static std::string PathOf(const httplib::Request& req);

    static std::string Etag(const nlohmann::json& value);

    void NotifyLocked(const std::string& path, const nlohmann::json& value);

    // An answer that is not the database's (a portal, a proxy, a closed location); true when made.
    bool Intercepted(const httplib::Request& req, httplib::Response& res, std::map<std::string, int>& first);

    void EchoWriteId(const httplib::Request& req, httplib::Response& res);

    // The rules' answer to a request they refuse; true when refused.
    bool Refused(const httplib::Request& req, httplib::Response& res, bool refused);

    void OnGet(const httplib::Request& req, httplib::Response& res);

    void OnWrite(const httplib::Request& req, httplib::Response& res);

    ScriptedServer server_;
    std::mutex mutex_;
    std::mutex channelsMutex_;
    std::map<std::string, std::unique_ptr<SseChannel>> channels_;
    nlohmann::json tree_;
    std::map<std::string, std::string> refreshTokens_;
    std::set<std::string> closed_;
    std::map<std::string, nlohmann::json> writeIds_;  // applied write id -> the value it wrote
};

}  // namespace nettest
