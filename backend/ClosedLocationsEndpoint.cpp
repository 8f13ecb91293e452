#include "backend/ClosedLocationsEndpoint.h"

#include <optional>
#include <utility>
#include <vector>

#include "backend/Http.h"
#include "backend/Rules.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

constexpr const char* kAddress = "/.settings/closed.json";

// (location, closed) for each location a request names; nullopt when the body is malformed.
using Changes = std::vector<std::pair<DbPath, bool>>;

// One malformed entry rejects the whole body, so a request is never applied in part.
std::optional<Changes> ParseChanges(const Json& body, bool merged) {
    if (merged ? !body.is_object() : !body.is_array()) return std::nullopt;
    Changes changes;
    // For an array, items() gives the indexes as keys, which is why PUT reads only the value.
    for (const auto& [key, value] : body.items()) {
        // PUT lists the closed locations; PATCH maps one to true (close) or null / false (reopen).
        std::optional<DbPath> location;
        bool close = true;
        if (merged) {
            location = DbPath::Parse(key);
            if (value.is_boolean()) close = value.get<bool>();
            else if (!value.is_null()) return std::nullopt;
            else close = false;
        } else if (value.is_string()) {
            location = DbPath::Parse(value.get<std::string>());
        }
        // Catches a path that does not parse and also a PUT element that is not a string, since
        // that leaves location empty.
        if (!location) return std::nullopt;
        changes.emplace_back(std::move(*location), close);
    }
    return changes;
}

void Answer(HttpResponse& res, const ClosedLocations::Locations& closed) {
    Http::SendJson(res, 200, ClosedLocations::ToJson(closed));
}

}  // namespace

void ClosedLocationsEndpoint::Register(HttpRouter& server) {
    server.Get(kAddress, [this](const HttpRequest& req, HttpResponse& res) {
        if (!context_.RequireAdmin(req, res)) return;
        context_.ReloadClosed();
        Answer(res, context_.Closed().Current());
    });
    server.Put(kAddress, [this](const HttpRequest& req, HttpResponse& res) { Change(req, res, false); },
               context_.AdminGate());
    server.Patch(kAddress, [this](const HttpRequest& req, HttpResponse& res) { Change(req, res, true); },
                 context_.AdminGate());
}

void ClosedLocationsEndpoint::Change(const HttpRequest& req, HttpResponse& res, bool merged) {
    if (!context_.RequireAdmin(req, res)) return;
    auto body = Http::ParseBody(req);
    auto changes = body ? ParseChanges(*body, merged) : std::nullopt;
    if (!changes)
        return Http::Error(res, 400, merged ? R"(expected {"/a/b": true to close or null to reopen, ...})"
                                            : R"(expected a list of locations ["/a/b", ...])");
    auto closed = Apply(*changes, !merged);
    Answer(res, closed);
}

ClosedLocations::Locations ClosedLocationsEndpoint::Apply(const std::vector<std::pair<DbPath, bool>>& changes,
                                                          bool replace) {
    auto closed = context_.Closed().Update([&](ClosedLocations::Locations& locations) {
        if (replace) locations.clear();
        for (const auto& [location, close] : changes) {
            if (close) locations.emplace(location.ToString(), location);
            else locations.erase(location.ToString());
        }
    });
    size_t cancelled = context_.EndStreamsNoLongerAllowed();
    engine::Log::Info("ClosedLocations -> " + std::to_string(closed.size()) + " closed, " + std::to_string(cancelled) +
                      " streams cancelled");
    return closed;
}

}  // namespace snortlock::backend
