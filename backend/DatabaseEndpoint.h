#pragma once
#include <httplib.h>

#include "backend/ServerContext.h"

namespace snortlock::backend {

// GET / PUT / PATCH / DELETE of /<path>.json, and its event streams.
class DatabaseEndpoint {
public:
    explicit DatabaseEndpoint(ServerContext& context) : context_(context) {}
    void Register(httplib::Server& server);

private:
    // The path and caller of a request, or false after answering the error itself.
    bool Prepare(const httplib::Request& req, httplib::Response& res, DbPath& path, Auth& auth);
    void Get(const httplib::Request& req, httplib::Response& res);
    void Stream(const DbPath& path, const Auth& auth, httplib::Response& res);
    void Write(const httplib::Request& req, httplib::Response& res, bool merged, bool removal);
    void Answer(const httplib::Request& req, httplib::Response& res, const Database::Snapshot& snapshot);

    ServerContext& context_;
};

}  // namespace snortlock::backend
