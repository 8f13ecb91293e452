#pragma once
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/JsonTree.h"
#include "tests/support/ChildProcess.h"

namespace snortlock::backend::testing {

// A fresh folder under the temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The media the admin's `seed` publishes; the script makes it once (and is idempotent).
std::filesystem::path SampleMedia();

// A server, or the balancer in front of several, at `url`; the admin credential is the one in
// `dataDir`.
class BackendAddress {
public:
    BackendAddress(std::filesystem::path dataDir, std::string url) : dataDir_(std::move(dataDir)), url_(std::move(url)) {}

    const std::string& Url() const { return url_; }
    std::unique_ptr<httplib::Client> Client() const;
    std::string AdminCredential() const;
    httplib::Headers AdminHeaders() const;

    // A player: {"idToken", "refreshToken", "localId", ...} from a sign-up.
    Json SignUp() const;
    // Clips in the catalogue of `category`, so that players may write their tallies.
    void AddToCatalogue(const std::string& category, const std::vector<std::string>& clips) const;

protected:
    std::filesystem::path dataDir_;
    std::string url_;
};

// The real server binary, serving a data folder on a free loopback port.
class BackendProcess : public BackendAddress {
public:
    static std::string Binary();
    // Runs `snortlock-backend args...`; returns the exit status and stdout.
    static std::pair<int, std::string> Run(const std::vector<std::string>& args);

    explicit BackendProcess(const std::filesystem::path& dataDir, const std::vector<std::string>& extra = {});
    ~BackendProcess();
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    int Pid() const { return process_ ? process_->Pid() : -1; }
    // Sends `signal` and waits; returns the exit status (128 + signal when killed by it).
    int Stop(int signal);

private:
    std::unique_ptr<testsupport::ChildProcess> process_;
};

}  // namespace snortlock::backend::testing
