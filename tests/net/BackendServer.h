#pragma once
#include <httplib.h>
#include <signal.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameData.h"
#include "tests/support/BackendLaunch.h"

namespace nettest {

// The real snortlock-backend, serving a data folder on a loopback port, for integration tests.
class BackendServer {
public:
    static std::string Binary() { return snortlock::testsupport::BackendBinary(); }

    // port 0 picks a free one; the same port again restarts on the address clients know.
    explicit BackendServer(std::string dataDir, std::vector<std::string> extra = {})
        : dataDir_(std::move(dataDir)), extra_(std::move(extra)) {
        Start(0);
    }
    // A clean stop waits out idle keep-alive connections; at the end of a test nobody cares.
    ~BackendServer() { Stop(SIGKILL); }
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    void Start(int port) {
        auto backend = snortlock::testsupport::ServeBackend(dataDir_, port, extra_);
        process_ = std::move(backend.process);
        url_ = backend.url;
        port_ = std::stoi(url_.substr(url_.rfind(':') + 1));
    }

    void Stop(int signal = SIGTERM) {
        if (process_) process_->Stop(signal);
    }
    void Restart() {
        Stop();
        Start(port_);
    }
    // Again on the same port, handing out addresses under `publicUrl` (a proxy in front of it);
    // Url() is then that address.
    void RestartBehind(const std::string& publicUrl) {
        Stop();
        int port = port_;
        extra_ = {"--public-url", publicUrl};
        Start(port);
        port_ = port;
    }

    const std::string& Url() const { return url_; }
    int Port() const { return port_; }

    // Settings for a client of this server.
    std::string Settings(const std::string& extra = "") const {
        return R"({"databaseUrl":")" + url_ + R"(","apiKey":"test-key","projectId":"snortlock","appId":"app")" + extra + "}";
    }

    // Admin reads and writes of the database.
    void Put(const std::string& path, const nlohmann::json& value) { Send("PUT", "/" + path + ".json", value.dump()); }
    // A tally at votes/<category>/<clip>, with the clip put in that category's catalogue first:
    // players may only write tallies of clips the catalogue holds.
    void PutTally(const std::string& tally, const nlohmann::json& value) {
        const auto category = tally.find('/') + 1, clip = tally.find('/', category) + 1;
        const std::string key = tally.substr(clip);
        Put(Catalogue(tally.substr(category, clip - 1 - category)) + "/" + key, {{"uniqueKey", key}});
        Put(tally, value);
    }
    void Delete(const std::string& path) { Send("DELETE", "/" + path + ".json", ""); }
    nlohmann::json Get(const std::string& path) {
        return nlohmann::json::parse(Send("GET", "/" + path + ".json", ""), nullptr, false);
    }
    std::string Send(const std::string& method, const std::string& path, const std::string& body) {
        httplib::Client client(url_);
        httplib::Headers headers = {{"Authorization", "Admin " + snortlock::testsupport::AdminCredential(dataDir_)}};
        httplib::Result result = method == "GET"    ? client.Get(path.c_str(), headers)
                                 : method == "PUT"  ? client.Put(path.c_str(), headers, body, "application/json")
                                 : method == "POST" ? client.Post(path.c_str(), headers, body, "application/json")
                                 : method == "PATCH" ? client.Patch(path.c_str(), headers, body, "application/json")
                                                    : client.Delete(path.c_str(), headers);
        if (!result || result->status >= 300)
            throw std::runtime_error(method + " " + path + " failed: " + (result ? result->body : "no answer"));
        return result->body;
    }

private:
    std::string dataDir_;
    std::vector<std::string> extra_;
    std::unique_ptr<snortlock::testsupport::ChildProcess> process_;
    std::string url_;
    int port_ = 0;
};

}  // namespace nettest
