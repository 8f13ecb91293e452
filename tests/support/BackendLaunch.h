#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace snortlock::testsupport {

inline std::string BackendBinary() { return BuildDir() + "/apps/snortlock-backend/snortlock-backend"; }

// The admin credential the server keeps in its data folder.
inline std::string AdminCredential(const std::filesystem::path& dataDir) {
    std::ifstream in(dataDir / "admin-credential");
    std::string credential;
    std::getline(in, credential);
    return credential;
}

struct RunningBackend {
    std::unique_ptr<ChildProcess> process;
    std::string url;  // http://127.0.0.1:PORT
};

// `snortlock-backend serve` on a data folder; port 0 picks a free one. Throws when the server
// does not say where it listens.
inline RunningBackend ServeBackend(const std::string& dataDir, int port, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {BackendBinary(), "serve", "--data", dataDir, "--port", std::to_string(port)};
    args.insert(args.end(), extra.begin(), extra.end());
    RunningBackend backend{std::make_unique<ChildProcess>(args, ChildProcess::Streams{.captureStdout = true, .stderrFile = {}}), {}};
    std::string line = backend.process->ReadLine();
    const std::string prefix = "listening on ";
    if (!line.starts_with(prefix + "http://")) throw std::runtime_error("snortlock-backend did not start: '" + line + "'");
    backend.url = line.substr(prefix.size());
    return backend;
}

}  // namespace snortlock::testsupport
