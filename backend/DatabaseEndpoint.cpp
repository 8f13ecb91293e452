#include "backend/DatabaseEndpoint.h"

#include "backend/EventStreamResponse.h"
#include "backend/Http.h"
#include "backend/Rules.h"

namespace snortlock::backend {

namespace {

constexpr const char* kPathPattern = "/{path*}.json";
// A client names its conditional writes with this header so that it can send one again after
// losing the answer; the answer echoes it, which tells the client that this server keeps them.
constexpr const char* kWriteIdHeader = "X-Write-Id";
// Sent with every echo: how long the server keeps an applied id, so that a client settles a
// write it stored for longer by comparing values instead of sending it again.
constexpr const char* kRetentionHeader = "X-Write-Id-Retention";

// None when the server is set to ignore write ids, as the hosted service does.
std::string WriteIdOf(const HttpRequest& req, const ServerOptions& options) {
    return options.ignoreWriteIds ? std::string() : req.Header(kWriteIdHeader);
}

void SetWriteIdHeaders(HttpResponse& res, const std::string& id) {
    res.SetHeader(kWriteIdHeader, id);
    res.SetHeader(kRetentionHeader, std::to_string(Store::kWriteIdSeconds));
}

// A read that names a write is answered with the name too, so a client that lost the answer to
// that write learns, before it writes again, that a repeat is safe here.
void EchoWriteId(const HttpRequest& req, HttpResponse& res, const ServerOptions& options) {
    std::string id = WriteIdOf(req, options);
    if (Http::IsClientId(id)) SetWriteIdHeaders(res, id);
}

bool EtagWanted(const HttpRequest& req) { return req.Header("X-Firebase-ETag") == "true"; }

// Whose ids a write is kept among: the signed-in player's uid, or the admin's.
std::string WriterOf(const Auth& auth) { return auth.kind == Auth::Kind::Admin ? "admin" : auth.uid; }

// Keeps one level of keys: {"a":{"b":1},"c":2} becomes {"a":true,"c":true}. An array turns into an
// object of its indexes without the null ones, so [5,null,7] becomes {"0":true,"2":true}. Plain
// values pass unchanged.
Json Shallow(const Json& value) {
    if (!value.is_object() && !value.is_array()) return value;
    Json shallow = Json::object();
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            if (!value[i].is_null()) shallow[std::to_string(i)] = true;
    } else {
        for (const auto& [key, child] : value.items()) shallow[key] = true;
    }
    return shallow;
}

}  // namespace

// The handlers capture `this`, so the endpoint must live as long as the router can call them.
void DatabaseEndpoint::Register(HttpRouter& server) {
    // A write whose path or caller is refused is answered before its body is read.
    auto prepared = [this](const HttpRequest& req, HttpResponse& res) {
        // Both results are dropped here, as only the verdict counts; Write calls Prepare again for
        // its own path and caller.
        DbPath path;
        Auth auth;
        return Prepare(req, res, path, auth);
    };
    server.Get(kPathPattern, [this](const HttpRequest& req, HttpResponse& res) { Get(req, res); });
    server.Put(kPathPattern,
               [this](const HttpRequest& req, HttpResponse& res) { Write(req, res, false, false); }, prepared);
    server.Patch(kPathPattern,
                 [this](const HttpRequest& req, HttpResponse& res) { Write(req, res, true, false); }, prepared);
    server.Delete(kPathPattern,
                  [this](const HttpRequest& req, HttpResponse& res) { Write(req, res, false, true); }, prepared);
}

bool DatabaseEndpoint::Prepare(const HttpRequest& req, HttpResponse& res, DbPath& path, Auth& auth) {
    auto parsed = DbPath::Parse(req.matches[1]);
    if (!parsed) {
        Http::Error(res, 400, "Invalid path: keys must be UTF-8 and may not contain . $ # [ ] / or control characters");
        return false;
    }
    auto caller = context_.Authenticate(req);
    if (!caller) {
        Http::Error(res, 401, "Unauthorized request.");
        return false;
    }
    // Assigned only after both checks passed, so a false return leaves the arguments as they were.
    path = std::move(*parsed);
    auth = std::move(*caller);
    return true;
}

void DatabaseEndpoint::Get(const HttpRequest& req, HttpResponse& res) {
    DbPath path;
    Auth auth;
    if (!Prepare(req, res, path, auth)) return;
    context_.ReloadClosed();
    if (!context_.CanRead(auth, path)) return Http::Error(res, 403, Rules::kPermissionDenied);
    if (Http::WantsEventStream(req)) return Stream(path, auth, res);
    EchoWriteId(req, res, context_.Options());
    Database& database = context_.GetDatabase();
    database.CatchUp();  // what another process acknowledged is read here too
    if (Http::IsTrue(req, "shallow")) {
        auto snapshot = database.Read(path);
        // Of the whole value, also when the answer is shallow.
        std::string etag = EtagWanted(req) ? JsonTree::EtagOfRendered(snapshot.value) : std::string();
        return Answer(req, res, Shallow(snapshot.value).dump(), etag);
    }
    Answer(req, res, database.ReadText(path));
}

void DatabaseEndpoint::Stream(const DbPath& path, const Auth& auth, HttpResponse& res) {
    Database& database = context_.GetDatabase();
    // The rules are asked a second time inside Subscribe, because they may have changed since Get
    // checked them.
    auto queue = database.Subscribe(path, auth, context_.ReadRules());
    if (!queue) return Http::Error(res, 403, Rules::kPermissionDenied);  // closed just now
    // Only a player's stream gets an expiry; 0 lets the others run without one. The close callback
    // keeps the queue alive but holds the database by reference, so the database must outlive the
    // stream.
    EventStreamResponse::Start(res, queue, context_.Options().keepAliveSeconds,
                               auth.kind == Auth::Kind::Player ? auth.expiresAt : 0,
                               [&database, queue] { database.Unsubscribe(queue); });
    // Asked after subscribing, so a stop that began before the queue was registered still ends
    // this stream. Ending a queue twice does nothing.
    if (context_.Stopping()) queue->End();
}

void DatabaseEndpoint::Write(const HttpRequest& req, HttpResponse& res, bool merged, bool removal) {
    DbPath path;
    Auth auth;
    if (!Prepare(req, res, path, auth)) return;
    std::optional<std::string> ifMatch;
    std::string writeId;
    if (req.HasHeader("if-match")) {
        if (merged) return Http::Error(res, 400, "if-match is not supported for PATCH");
        // A mismatch answers the current value, so the condition needs read access.
        context_.ReloadClosed();
        if (!context_.CanRead(auth, path)) return Http::Error(res, 403, Rules::kPermissionDenied);
        ifMatch = req.Header("if-match");
        writeId = WriteIdOf(req, context_.Options());
        if (!writeId.empty() && !Http::IsClientId(writeId))
            return Http::Error(res, 400, "Invalid X-Write-Id: 1 to 64 letters, digits, - or _");
    }
    Json value;
    if (!removal) {
        auto body = Http::ParseBody(req);
        if (!body) return Http::Error(res, 400, "Invalid data; couldn't parse JSON object, array, or value.");
        value = std::move(*body);
    }
    auto allowed = [&auth](const Database::Entries& entries, const JsonTree& tree) {
        return Rules::CanWrite(auth, entries, tree);
    };
    Database::Outcome outcome{};
    try {
        Database& database = context_.GetDatabase();
        outcome = merged ? database.Patch(path, value, allowed, EtagWanted(req))
                         : database.Put(path, value, ifMatch, allowed, {WriterOf(auth), writeId});
    } catch (const BadValue& error) {
        return Http::Error(res, 400, error.what());
    } catch (const StorageFull&) {
        return Http::Error(res, 507, "Insufficient storage");
    }
    if (!writeId.empty()) SetWriteIdHeaders(res, writeId);
    switch (outcome.status) {
        case Database::Status::Refused:
            return Http::Error(res, 403, Rules::kPermissionDenied);
        case Database::Status::EtagMismatch:
            res.SetHeader("ETag", outcome.current.etag);
            return Http::SendJson(res, 412, outcome.current.value);
        case Database::Status::Written:
            if (outcome.repeated) context_.GetMetrics().WriteIdDeduped();
            else context_.GetMetrics().Commit();
            break;
    }
    // Like the hosted service, a PATCH answers the members it merged.
    Answer(req, res, (merged ? value : outcome.current.value).dump(), outcome.current.etag);
}

void DatabaseEndpoint::Answer(const HttpRequest& req, HttpResponse& res, std::string text, const std::string& etag) {
    if (EtagWanted(req)) res.SetHeader("ETag", etag.empty() ? JsonTree::EtagOfText(text) : etag);
    if (req.Param("print") == "silent") {
        res.status = 204;
        return;
    }
    res.SetContent(std::move(text), "application/json; charset=utf-8");
}

}  // namespace snortlock::backend
