#pragma once
#include <utility>
#include <vector>

#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// /.settings/closed.json, for the admin only: the locations closed to every other reader.
// GET answers ["/a/b", ...]; PUT replaces the list with such an array; PATCH
// {"/a/b": true, "/c": null} closes and reopens single locations. Each change ends, with a
// cancel event, the open streams whose reader may no longer read their location.
class ClosedLocationsEndpoint {
public:
    explicit ClosedLocationsEndpoint(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);
    // Closes (true) and reopens locations, after clearing every one when `replace`; streams
    // that may no longer read are cancelled. Returns the closed set.
    ClosedLocations::Locations Apply(const std::vector<std::pair<DbPath, bool>>& changes, bool replace);

private:
    void Change(const HttpRequest& req, HttpResponse& res, bool merged);

    ServerContext& context_;
};

}  // namespace snortlock::backend
