#pragma once
#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// GET / PUT / PATCH / DELETE of /<path>.json, and its event streams.
class DatabaseEndpoint {
public:
    explicit DatabaseEndpoint(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

private:
    // The path and caller of a request, or false after answering the error itself.
    bool Prepare(const HttpRequest& req, HttpResponse& res, DbPath& path, Auth& auth);
    void Get(const HttpRequest& req, HttpResponse& res);
    void Stream(const DbPath& path, const Auth& auth, HttpResponse& res);
    void Write(const HttpRequest& req, HttpResponse& res, bool merged, bool removal);
    // `text`: the JSON of the answer; `etag`: its ETag when it is not the hash of `text`.
    void Answer(const HttpRequest& req, HttpResponse& res, std::string text, const std::string& etag = {});

    ServerContext& context_;
};

}  // namespace snortlock::backend
