/*
 * Answers the client's HTTP requests from memory: sign-up, token refresh, configuration,
 * analytics, push and a JSON database with event streams. Database requests pass Refused, then
 * Intercepted, and then reach the tree; an applied write is sent by NotifyLocked to the channels
 * at or above its path. The handlers run on the server's threads, so mutex_ guards the tree,
 * tokens and write ids, and channelsMutex_ guards the channel map. Where both are held, mutex_ is
 * taken first.
 */
#include "tests/net/FakeBackend.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace nettest {

FakeBackend::FakeBackend() {
    auto& http = server_.Http();
    http.Post("/v1/accounts:signUp", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        ++signUpAttempts;
        // With signUpFailures at 2, two attempts get a 500 and the third succeeds; signUpAttempts
        // then reads 3 and signUps 1.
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
    // The capture is the database path without its leading slash: /votes/7.json gives votes/7.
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
        // At configVersion 1 a client that sends cfg-1 hears NO_CHANGE, so a test that edits
        // config must also raise the version for that client to receive it.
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
        // Ids are noted before the outage check, so a test can see whether a retried batch carries
        // the same ones.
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
        std::string token = "event: token\ndata: {\"token\":\"reg-" + req.get_param_value("device") + "\"}\n\n";
        push.Serve(res, (pushSendsToken ? token : std::string()) + pushBacklog);
    });
}

void FakeBackend::Stop() {
    {
        // The streams end before the server stops, because a cpp-httplib server waits for its busy
        // workers when it shuts down.
        std::lock_guard lock(channelsMutex_);
        for (auto& [path, channel] : channels_) channel->Shutdown();
    }
    push.Shutdown();
    server_.Stop();
}

nlohmann::json FakeBackend::Get(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto* node = engine::realtime::JsonPath::Find(tree_, engine::realtime::JsonPath::Split(path));
    return node ? *node : nlohmann::json();
}

void FakeBackend::Set(const std::string& path, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    engine::realtime::JsonPath::Set(tree_, engine::realtime::JsonPath::Split(path), value);
    NotifyLocked(path, value);
}

void FakeBackend::SetQuietly(const std::string& path, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    engine::realtime::JsonPath::Set(tree_, engine::realtime::JsonPath::Split(path), std::move(value));
}

SseChannel& FakeBackend::Channel(const std::string& path) {
    std::lock_guard lock(channelsMutex_);
    // Spellings that split into the same segments share one channel. Entries are never erased and
    // are held by pointer, so the returned reference stays good after the lock is released.
    auto& channel = channels_[engine::realtime::JsonPath::Join(engine::realtime::JsonPath::Split(path))];
    if (!channel) channel = std::make_unique<SseChannel>();
    return *channel;
}

void FakeBackend::SetClosed(const std::string& path, bool isClosed) {
    std::lock_guard lock(mutex_);
    if (isClosed) {
        // The path is compared as text with the one in the request, so it must be given without a
        // leading slash, as votes/7.
        closed_.insert(path);
    } else {
        closed_.erase(path);
    }
}

void FakeBackend::ForgetWriteIds() {
    std::lock_guard lock(mutex_);
    writeIds_.clear();
}

// Called with mutex_ held. The list's size makes each token different, such as id-uid-1-0 and then
// id-uid-1-1 after a refresh.
std::string FakeBackend::NewIdToken(const std::string& uid) {
    std::string token = "id-" + uid + "-" + std::to_string(idTokens.size());
    idTokens.push_back(token);
    return token;
}

std::string FakeBackend::PathOf(const httplib::Request& req) { return req.matches[1]; }

// The tag depends on the content alone, so a value written back to what it was gets its old tag
// again.
std::string FakeBackend::Etag(const nlohmann::json& value) {
    return value.is_null() ? "null_etag" : std::to_string(std::hash<std::string>{}(value.dump()));
}

// The caller holds mutex_, so events leave in the order of the writes. For a stream on votes/7, a
// write to votes/7/c1 is sent with the path /c1 and a write to votes/7 itself with /.
void FakeBackend::NotifyLocked(const std::string& path, const nlohmann::json& value) {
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

bool FakeBackend::Intercepted(const httplib::Request& req, httplib::Response& res, std::map<std::string, int>& first) {
    std::lock_guard lock(mutex_);
    // The map's address tells a write from a read. The portal's page leaves the path's entry in
    // the map unused.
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

// Runs after Refused and Intercepted, so their answers lack the id, while a 503 or 412 from
// OnWrite carries it.
void FakeBackend::EchoWriteId(const httplib::Request& req, httplib::Response& res) {
    if (!keepsWriteIds || !req.has_header("X-Write-Id")) return;
    res.set_header("X-Write-Id", req.get_header_value("X-Write-Id"));
    if (!writeIdRetention.empty()) res.set_header("X-Write-Id-Retention", writeIdRetention);
}

bool FakeBackend::Refused(const httplib::Request& req, httplib::Response& res, bool refused) {
    if (!refused) {
        std::lock_guard lock(mutex_);
        refused = closed_.count(PathOf(req)) != 0;
    }
    if (!refused && !(tokenRequired && req.get_param_value("auth").empty())) return false;
    res.status = 403;
    res.set_content(R"({"error":"Permission denied"})", "application/json");
    return true;
}

void FakeBackend::OnGet(const httplib::Request& req, httplib::Response& res) {
    if (Refused(req, res, false) || Intercepted(req, res, firstReadAnswer)) return;
    EchoWriteId(req, res);
    // Locked after the checks above, because Refused and Intercepted take the same non-recursive
    // mutex themselves.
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

void FakeBackend::OnWrite(const httplib::Request& req, httplib::Response& res) {
    // Counts each write request that arrives, deletions and refused ones included.
    ++puts;
    if (Refused(req, res, writesRefused) || Intercepted(req, res, firstWriteAnswer)) return;
    EchoWriteId(req, res);
    if (writesDown) {
        res.status = 503;
        return;
    }
    std::unique_lock lock(mutex_);
    const std::string writeId = keepsWriteIds ? req.get_header_value("X-Write-Id") : std::string();
    // A repeat is answered before the if-match test: its first run changed the tag, so the test
    // would turn it into a 412. writeIds_ never holds an empty id, so a request without one finds
    // nothing.
    if (auto kept = writeIds_.find(writeId); kept != writeIds_.end()) {
        res.set_content(kept->second.dump(), "application/json");
        return;
    }
    auto segments = engine::realtime::JsonPath::Split(PathOf(req));
    auto* node = engine::realtime::JsonPath::Find(tree_, segments);
    nlohmann::json current = node ? *node : nlohmann::json();
    if (conflictsToForce > 0 && req.has_header("if-match")) {
        // Laughers 5 and notLaughers 2 become 6 and 3, so the tag the client sent no longer fits.
        // The record needs an integer child for its tag to change, and the streams are not told.
        --conflictsToForce;
        // A rival client got there first: bump every integer child.
        if (current.is_object())
            for (auto& v : current)
                if (v.is_number_integer()) v = v.get<int>() + 1;
        engine::realtime::JsonPath::Set(tree_, segments, current);
    }
    if (req.has_header("if-match") && req.get_header_value("if-match") != Etag(current)) {
        // The answer brings the current value and tag, so the client can try again without another
        // read.
        res.status = 412;
        res.set_header("ETag", Etag(current));
        res.set_content(current.dump(), "application/json");
        return;
    }
    nlohmann::json value = req.method == "DELETE" ? nlohmann::json() : nlohmann::json::parse(req.body);
    engine::realtime::JsonPath::Set(tree_, segments, value);
    NotifyLocked(PathOf(req), value);
    if (!writeId.empty()) writeIds_[writeId] = value;
    // The delay is outside the lock so other requests go on; the write has already been sent to
    // the streams by then.
    lock.unlock();
    if (slowWriteMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slowWriteMs.load()));
    res.set_content(value.dump(), "application/json");
}

}  // namespace nettest
