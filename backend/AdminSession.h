#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backend/DataFolder.h"
#include "backend/HttpRequest.h"
#include "backend/JsonTree.h"

namespace snortlock::backend {

class Server;

// An admin connection to the server of a data folder: the running one, or (when none runs)
// a private one started on a free loopback port for the session. Either way every admin
// change goes through the server, so live streams see it.
class AdminSession {
public:
    // `store`: what a session's own server serves from (see ServerOptions::store).
    AdminSession(const std::filesystem::path& dataDir, const std::string& store);
    ~AdminSession();
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    const std::string& BaseUrl() const { return baseUrl_; }
    DataFolder& Folder() { return folder_; }

    // Sends an admin request; returns the body of a 2xx answer, throws otherwise.
    std::string Send(const std::string& method, const std::string& path, const std::string& body = {},
                     const HttpHeaders& headers = {});
    // The database value at `path` ("a/b"), and writes of it.
    Json Get(const std::string& path);
    void Put(const std::string& path, const Json& value);

    // A database path as a request address: every key percent-encoded.
    static std::string DatabaseAddress(const std::string& path);
    // Every byte but letters, digits, '-', '_' and '~' as %XX.
    static std::string PercentEncode(const std::string& text);

private:
    DataFolder folder_;
    std::unique_ptr<Server> server_;
    std::string baseUrl_;
    std::string credential_;
};

}  // namespace snortlock::backend
