#pragma once
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nettest {

// The real snortlock-backend, serving a data folder on a loopback port, for integration tests.
class BackendServer {
public:
    static std::string Binary() {
        const char* dir = std::getenv("SNORTLOCK_BINARY_DIR");
        return std::string(dir ? dir : ".") + "/apps/snortlock-backend/snortlock-backend";
    }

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
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> args = {Binary(), "serve", "--data", dataDir_, "--port", std::to_string(port)};
        args.insert(args.end(), extra_.begin(), extra_.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const std::string prefix = "listening on ";
        if (line.rfind(prefix, 0) != 0) throw std::runtime_error("snortlock-backend did not start: " + line);
        url_ = line.substr(prefix.size());
        port_ = std::stoi(url_.substr(url_.rfind(':') + 1));
    }

    void Stop(int signal = SIGTERM) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    void Restart() {
        Stop();
        Start(port_);
    }

    const std::string& Url() const { return url_; }
    int Port() const { return port_; }

    // Settings for a client of this server.
    std::string Settings(const std::string& extra = "") const {
        return R"({"databaseUrl":")" + url_ + R"(","apiKey":"test-key","projectId":"snortlock","appId":"app")" + extra + "}";
    }

    // Admin reads and writes of the database.
    void Put(const std::string& path, const nlohmann::json& value) { Send("PUT", "/" + path + ".json", value.dump()); }
    void Delete(const std::string& path) { Send("DELETE", "/" + path + ".json", ""); }
    nlohmann::json Get(const std::string& path) {
        return nlohmann::json::parse(Send("GET", "/" + path + ".json", ""), nullptr, false);
    }
    std::string Send(const std::string& method, const std::string& path, const std::string& body) {
        httplib::Client client(url_);
        httplib::Headers headers = {{"Authorization", "Admin " + Credential()}};
        httplib::Result result = method == "GET"    ? client.Get(path.c_str(), headers)
                                 : method == "PUT"  ? client.Put(path.c_str(), headers, body, "application/json")
                                 : method == "POST" ? client.Post(path.c_str(), headers, body, "application/json")
                                                    : client.Delete(path.c_str(), headers);
        if (!result || result->status >= 300)
            throw std::runtime_error(method + " " + path + " failed: " + (result ? result->body : "no answer"));
        return result->body;
    }

private:
    std::string Credential() const {
        std::ifstream file(dataDir_ + "/admin-credential");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string dataDir_;
    std::vector<std::string> extra_;
    int pid_ = -1;
    std::string url_;
    int port_ = 0;
};

}  // namespace nettest
