/*
 * Starts the real server binary or runs it for a single command, and gives tests a client,
 * credentials and sample data for it. BackendProcess launches the server and fills in the address
 * that its base class then uses for requests. The credential is looked up through the data folder,
 * so an address and its folder must belong together. A process is stopped when its object goes,
 * and a TempDir removes its folder in the same way.
 */
#include "BackendProcess.h"

#include <signal.h>
#include <stdlib.h>

#include <stdexcept>

#include "TestStore.h"
#include "tests/support/BackendLaunch.h"

namespace snortlock::backend::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "snortlock-backend-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
    // `pattern` then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code overload does not throw on a failed removal, which matters in a destructor.
    std::error_code error;
    fs::remove_all(path_, error);
}

fs::path SampleMedia() {
    const char* assets = std::getenv("SNORTLOCK_ASSETS_DIR");
    return fs::path(assets ? assets : "assets") / "generated/backend";
}

std::string BackendProcess::Binary() { return testsupport::BackendBinary(); }

std::pair<int, std::string> BackendProcess::Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {Binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::ChildProcess process(argv, {.captureStdout = true, .stderrFile = {}});
    // Output is read to its end before waiting; a child blocked on a full pipe would otherwise
    // never exit.
    std::string out = process.ReadAll();
    return {process.Wait(), out};
}

BackendProcess::BackendProcess(const fs::path& dataDir, const std::vector<std::string>& extra)
    : BackendAddress(dataDir, {}) {
    // The base starts with an empty address, as port 0 leaves the choice of port to the launch;
    // url_ is set once the server has reported it.
    std::vector<std::string> args = StoreArguments(dataDir);
    args.insert(args.end(), extra.begin(), extra.end());
    auto backend = testsupport::ServeBackend(dataDir.string(), 0, args);
    process_ = std::move(backend.process);
    url_ = backend.url;
}

BackendProcess::~BackendProcess() { Stop(SIGTERM); }

int BackendProcess::Stop(int signal) { return process_ ? process_->Stop(signal) : -1; }

// A new client at each call, so callers share no connection. A read gives up after 20 seconds
// instead of hanging the test.
std::unique_ptr<httplib::Client> BackendAddress::Client() const {
    auto client = std::make_unique<httplib::Client>(url_);
    client->set_read_timeout(20, 0);
    return client;
}

std::string BackendAddress::AdminCredential() const { return testsupport::AdminCredential(dataDir_); }

httplib::Headers BackendAddress::AdminHeaders() const { return {{"Authorization", "Admin " + AdminCredential()}}; }

Json BackendAddress::SignUp() const {
    auto result = Client()->Post("/v1/accounts:signUp?key=test", R"({"returnSecureToken":true})", "application/json");
    if (!result || result->status != 200) throw std::runtime_error("sign-up failed");
    return Json::parse(result->body);
}

void BackendAddress::AddToCatalogue(const std::string& category, const std::vector<std::string>& clips) const {
    Json records = Json::object();
    // Clips {"a", "b"} become {"a": {"uniqueKey": "a"}, "b": {"uniqueKey": "b"}}, sent in a single
    // PATCH.
    for (const auto& clip : clips) records[clip] = {{"uniqueKey", clip}};
    std::string target = "/flamelink/environments/production/content/database/en-US/" + category + "/videos.json";
    auto result = Client()->Patch(target.c_str(), AdminHeaders(), records.dump(), "application/json");
    if (!result || result->status != 200) throw std::runtime_error("adding to the catalogue failed");
}

}  // namespace snortlock::backend::testing
