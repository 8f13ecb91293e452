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
    FakeBackend() {
        auto& http = server_.Http();
        http.Post("/v1/accounts:signUp", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++signUpAttempts;
            if (signUpFailures > 0) {
                --signUpFailures;
                res.status = 500;
                res.set_content(R"({"error":"try later"})", "application/json");
                return;
            }
            ++signUps;
            std::string uid = "uid-" + std::to_string(signUps);
            std::string refresh = "refresh-" + uid;
            refreshTokens_[refresh] = uid;
            std::string id = NewIdToken(uid);
            res.set_content(nlohmann::json{{"idToken", id}, {"refreshToken", refresh}, {"expiresIn", "3600"},
                                           {"localId", uid}}
                                .dump(),
                            "application/json");
        });
        http.Post("/v1/token", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++refreshes;
            if (refreshStatus != 0) {
                res.status = refreshStatus;
                res.set_content(refreshBody, "application/json");
                return;
            }
            auto it = refreshTokens_.find(req.get_param_value("refresh_token"));
            if (it == refreshTokens_.end()) {
                res.status = 400;
                res.set_content(R"({"error":"INVALID_REFRESH_TOKEN"})", "application/json");
                return;
            }
            res.set_content(nlohmann::json{{"id_token", NewIdToken(it->second)}, {"refresh_token", it->first},
                                           {"expires_in", "3600"}, {"user_id", it->second}}
                                .dump(),
                            "application/json");
        });
        http.Get(R"(/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) { OnGet(req, res); });
        http.Put(R"(/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) { OnWrite(req, res); });
        http.Delete(R"(/(.*)\.json)", [this](const httplib::Request& req, httplib::Response& res) { OnWrite(req, res); });
        http.Post(R"(/v1/projects/([^/]+)/namespaces/firebase:fetch)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++fetches;
            if (configDown) {
                res.status = 500;
                return;
            }
            if (!configAnswer.empty()) {
                res.set_content(configAnswer, "application/json");
                return;
            }
            if (req.get_header_value("If-None-Match") == "cfg-" + std::to_string(configVersion)) {
                res.set_content(R"({"state":"NO_CHANGE"})", "application/json");
            } else {
                res.set_content(nlohmann::json{{"entries", config}, {"state", "UPDATE"}}.dump(), "application/json");
            }
            res.set_header("ETag", "cfg-" + std::to_string(configVersion));
        });
        http.Post("/v1/analytics:collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            auto body = nlohmann::json::parse(req.body);
            for (auto& e : body["events"]) attemptedEventIds.push_back(e.value("id", ""));
            if (analyticsDown) {
                res.status = 503;
                return;
            }
            batches.push_back(static_cast<int>(body["events"].size()));
            for (auto& e : body["events"]) events.push_back(e);
            res.status = 204;
        });
        http.Get("/v1/push/stream", [this](const httplib::Request& req, httplib::Response& res) {
            push.Serve(res, "event: token\ndata: {\"token\":\"reg-" + req.get_param_value("device") + "\"}\n\n" +
                                pushBacklog);
        });
    }

    void Start() { server_.Start(); }
    ~FakeBackend() { Stop(); }
    void Stop() {
        {
            std::lock_guard lock(channelsMutex_);
            for (auto& [path, channel] : channels_) channel->Shutdown();
        }
        push.Shutdown();
        server_.Stop();
    }
    std::string Url() const { return server_.Url(); }

    // Settings for a client of this server.
    std::string Settings(const std::string& extra = "") const {
        return R"({"databaseUrl":")" + Url() + R"(","apiKey":"k","projectId":"p","appId":"a")" + extra + "}";
    }

    nlohmann::json Get(const std::string& path) {
        std::lock_guard lock(mutex_);
        auto* node = engine::realtime::JsonPath::Find(tree_, engine::realtime::JsonPath::Split(path));
        return node ? *node : nlohmann::json();
    }
    // Writes as an admin would, telling the open streams of `streamPath`.
    void Set(const std::string& path, nlohmann::json value) {
        std::lock_guard lock(mutex_);
        engine::realtime::JsonPath::Set(tree_, engine::realtime::JsonPath::Split(path), value);
        NotifyLocked(path, value);
    }
    // Writes without telling anyone (a change made while the client was away).
    void SetQuietly(const std::string& path, nlohmann::json value) {
        std::lock_guard lock(mutex_);
        engine::realtime::JsonPath::Set(tree_, engine::realtime::JsonPath::Split(path), std::move(value));
    }

    // The open event streams of one database path.
    SseChannel& Channel(const std::string& path) {
        std::lock_guard lock(channelsMutex_);
        auto& channel = channels_[engine::realtime::JsonPath::Join(engine::realtime::JsonPath::Split(path))];
        if (!channel) channel = std::make_unique<SseChannel>();
        return *channel;
    }
    SseChannel push;
    std::string pushBacklog;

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
    void SetClosed(const std::string& path, bool isClosed) {
        std::lock_guard lock(mutex_);
        if (isClosed) {
            closed_.insert(path);
        } else {
            closed_.erase(path);
        }
    }
    std::atomic<bool> portalTakesWrites{false};  // writes answered 200 with a captive portal's page
    // Write ids kept as a server that keeps them does: echoed on the answers that name one,
    // with the retention when set; a repeat of a kept id is answered as written.
    std::atomic<bool> keepsWriteIds{false};
    std::string writeIdRetention;
    void ForgetWriteIds() {
        std::lock_guard lock(mutex_);
        writeIds_.clear();
    }
    nlohmann::json config = nlohmann::json::object();
    std::string configAnswer;  // when set, every fetch is answered with this text
    int configVersion = 1;
    std::vector<nlohmann::json> events;
    std::vector<int> batches;
    std::vector<std::string> attemptedEventIds;  // in every batch that came, answered or not
    std::vector<std::string> idTokens;

private:
    std::string NewIdToken(const std::string& uid) {
        std::string token = "id-" + uid + "-" + std::to_string(idTokens.size());
        idTokens.push_back(token);
        return token;
    }

    static std::string PathOf(const httplib::Request& req) { return req.matches[1]; }

    static std::string Etag(const nlohmann::json& value) {
        return value.is_null() ? "null_etag" : std::to_string(std::hash<std::string>{}(value.dump()));
    }

    void NotifyLocked(const std::string& path, const nlohmann::json& value) {
        auto segments = engine::realtime::JsonPath::Split(path);
        std::lock_guard lock(channelsMutex_);
        for (auto& [streamPath, channel] : channels_) {
            auto base = engine::realtime::JsonPath::Split(streamPath);
            if (segments.size() < base.size() || !std::equal(base.begin(), base.end(), segments.begin())) continue;
            std::string relative =
                "/" + engine::realtime::JsonPath::Join({segments.begin() + base.size(), segments.end()});
            channel->Send("put", nlohmann::json{{"path", relative}, {"data", value}}.dump());
        }
    }

    // An answer that is not the database's (a portal, a proxy, a closed location); true when made.
    bool Intercepted(const httplib::Request& req, httplib::Response& res, std::map<std::string, int>& first) {
        std::lock_guard lock(mutex_);
        if (portalTakesWrites && &first == &firstWriteAnswer) {
            res.set_content("<html><body>Sign in to the hotel network</body></html>", "text/html");
            return true;
        }
        auto it = first.find(PathOf(req));
        if (it == first.end()) return false;
        res.status = it->second;
        if (res.status == 429) res.set_header("Retry-After", "2");
        res.set_content(R"({"error":"not now"})", "application/json");
        first.erase(it);
        return true;
    }

    void EchoWriteId(const httplib::Request& req, httplib::Response& res) {
        if (!keepsWriteIds || !req.has_header("X-Write-Id")) return;
        res.set_header("X-Write-Id", req.get_header_value("X-Write-Id"));
        if (!writeIdRetention.empty()) res.set_header("X-Write-Id-Retention", writeIdRetention);
    }

    // The rules' answer to a request they refuse; true when refused.
    bool Refused(const httplib::Request& req, httplib::Response& res, bool refused) {
        if (!refused) {
            std::lock_guard lock(mutex_);
            refused = closed_.count(PathOf(req)) != 0;
        }
        if (!refused && !(tokenRequired && req.get_param_value("auth").empty())) return false;
        res.status = 403;
        res.set_content(R"({"error":"Permission denied"})", "application/json");
        return true;
    }

    void OnGet(const httplib::Request& req, httplib::Response& res) {
        if (Refused(req, res, false) || Intercepted(req, res, firstReadAnswer)) return;
        EchoWriteId(req, res);
        std::unique_lock lock(mutex_);
        auto* node = engine::realtime::JsonPath::Find(tree_, engine::realtime::JsonPath::Split(PathOf(req)));
        nlohmann::json value = node ? *node : nlohmann::json();
        if (req.get_header_value("Accept") == "text/event-stream") {
            if (streamRefused) {
                res.status = 403;
                res.set_content(R"({"error":"Permission denied"})", "application/json");
                return;
            }
            lock.unlock();
            Channel(PathOf(req)).Serve(res, "event: put\ndata: " + nlohmann::json{{"path", "/"}, {"data", value}}.dump() + "\n\n");
            return;
        }
        res.set_header("ETag", Etag(value));
        res.set_content(value.dump(), "application/json");
    }

    void OnWrite(const httplib::Request& req, httplib::Response& res) {
        ++puts;
        if (Refused(req, res, writesRefused) || Intercepted(req, res, firstWriteAnswer)) return;
        EchoWriteId(req, res);
        if (writesDown) {
            res.status = 503;
            return;
        }
        std::unique_lock lock(mutex_);
        const std::string writeId = keepsWriteIds ? req.get_header_value("X-Write-Id") : std::string();
        if (auto kept = writeIds_.find(writeId); kept != writeIds_.end()) {
            res.set_content(kept->second.dump(), "application/json");
            return;
        }
        auto segments = engine::realtime::JsonPath::Split(PathOf(req));
        auto* node = engine::realtime::JsonPath::Find(tree_, segments);
        nlohmann::json current = node ? *node : nlohmann::json();
        if (conflictsToForce > 0 && req.has_header("if-match")) {
            --conflictsToForce;
            // A rival client got there first: bump every integer child.
            if (current.is_object())
                for (auto& v : current)
                    if (v.is_number_integer()) v = v.get<int>() + 1;
            engine::realtime::JsonPath::Set(tree_, segments, current);
        }
        if (req.has_header("if-match") && req.get_header_value("if-match") != Etag(current)) {
            res.status = 412;
            res.set_header("ETag", Etag(current));
            res.set_content(current.dump(), "application/json");
            return;
        }
        nlohmann::json value = req.method == "DELETE" ? nlohmann::json() : nlohmann::json::parse(req.body);
        engine::realtime::JsonPath::Set(tree_, segments, value);
        NotifyLocked(PathOf(req), value);
        if (!writeId.empty()) writeIds_[writeId] = value;
        lock.unlock();
        if (slowWriteMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slowWriteMs.load()));
        res.set_content(value.dump(), "application/json");
    }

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
