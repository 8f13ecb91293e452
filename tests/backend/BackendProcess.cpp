#include "BackendProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace snortlock::backend::testing {

namespace fs = std::filesystem;

namespace {

int Spawn(const std::vector<std::string>& args, int& stdoutFd) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        // A test that crashes must not leave its server behind (holding ctest's pipes).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        std::string binary = BackendProcess::Binary();
        argv.push_back(binary.data());
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    stdoutFd = pipeFds[0];
    return pid;
}

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "snortlock-backend-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    fs::remove_all(path_, error);
}

std::string BackendProcess::Binary() {
    const char* dir = std::getenv("SNORTLOCK_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/apps/snortlock-backend/snortlock-backend";
}

std::pair<int, std::string> BackendProcess::Run(const std::vector<std::string>& args) {
    int fd = -1;
    pid_t pid = Spawn(args, fd);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    return {ExitStatus(status), out};
}

BackendProcess::BackendProcess(const fs::path& dataDir, const std::vector<std::string>& extra) : dataDir_(dataDir) {
    std::vector<std::string> args = {"serve", "--data", dataDir.string(), "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    int fd = -1;
    pid_ = Spawn(args, fd);
    std::string line;
    pollfd waiting{fd, POLLIN, 0};
    char c;
    while (poll(&waiting, 1, 20000) > 0 && read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    close(fd);
    const std::string prefix = "listening on http://127.0.0.1:";
    if (!line.starts_with(prefix)) {
        Stop(SIGKILL);
        throw std::runtime_error("the server did not start: '" + line + "'");
    }
    url_ = line.substr(std::string("listening on ").size());
}

BackendProcess::~BackendProcess() {
    if (pid_ > 0) Stop(SIGTERM);
}

int BackendProcess::Stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return ExitStatus(status);
}

std::unique_ptr<httplib::Client> BackendProcess::Client() const {
    auto client = std::make_unique<httplib::Client>(url_);
    client->set_read_timeout(20, 0);
    return client;
}

std::string BackendProcess::AdminCredential() const {
    std::ifstream in(dataDir_ / "admin-credential");
    std::string credential;
    std::getline(in, credential);
    return credential;
}

httplib::Headers BackendProcess::AdminHeaders() const { return {{"Authorization", "Admin " + AdminCredential()}}; }

Json BackendProcess::SignUp() const {
    auto result = Client()->Post("/v1/accounts:signUp?key=test", R"({"returnSecureToken":true})", "application/json");
    if (!result || result->status != 200) throw std::runtime_error("sign-up failed");
    return Json::parse(result->body);
}

}  // namespace snortlock::backend::testing
