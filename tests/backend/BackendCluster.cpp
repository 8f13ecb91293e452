/*
 * Brings up several server processes on one database and one data folder, with HAProxy in front,
 * and takes them down again. The constructor creates the database, starts the servers on free
 * ports, passes their addresses to HAProxy through the environment and returns once the whole
 * cluster answers. Start, Stop and Signal then act on one process by its index, and its port stays
 * the same across a restart. After a restart, call WaitUntilServed before relying on the balancer.
 */
#include "BackendCluster.h"

#include <signal.h>
#include <stdlib.h>

#include <thread>

#include "LoopbackPort.h"
#include "tests/support/BackendLaunch.h"

namespace snortlock::backend::testing {

namespace {

std::string Loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace

BackendCluster::BackendCluster(std::vector<std::string> extra, PostgresCluster* postgres)
    : extra_(std::move(extra)), balancer_(data_.Path(), "http://" + Loopback(FreeLoopbackPort())) {
    auto& cluster = postgres ? *postgres : PostgresCluster::Shared();
    std::string database = "c_" + data_.Path().filename().string();
    // Keeps letters and digits in lower case and turns the rest into "_", so a folder
    // "snortlock-backend-aB3" gives "c_snortlock_backend_ab3".
    for (auto& c : database) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    cluster.CreateDatabase(database);
    target_ = cluster.Target(database);
    for (int i = 0; i < kProcesses; ++i) {
        ports_.push_back(FreeLoopbackPort());
        direct_.emplace_back(data_.Path(), "http://" + Loopback(ports_.back()));
        // An empty slot first, because Start assigns to processes_[i] and reads ports_[i].
        processes_.emplace_back();
        Start(i);
    }
    // The balancer takes its addresses from the environment the config names.
    setenv("SNORTLOCK_LISTEN", balancer_.Url().substr(7).c_str(), 1);
    // The names count from 1 while the indexes count from 0. They must be set before HAProxy
    // starts, since it reads them when it loads its config.
    for (int i = 0; i < kProcesses; ++i)
        setenv(("SNORTLOCK_SERVER_" + std::to_string(i + 1)).c_str(), Loopback(ports_[i]).c_str(), 1);
    // -db keeps HAProxy in the foreground, so the child held here is the balancer itself and can
    // be stopped by signal.
    haproxy_ = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{"/usr/sbin/haproxy", "-f", testsupport::SourceDir() + "/deploy/haproxy.cfg", "-db"},
        testsupport::ChildProcess::Streams{.captureStdout = false, .stderrFile = data_.Path() / "haproxy.log"});
    WaitUntilServed();
}

// The balancer goes first, so it does not send requests to servers that are shutting down.
BackendCluster::~BackendCluster() {
    if (haproxy_) haproxy_->Stop(SIGTERM);
    for (auto& process : processes_)
        if (process) process->Stop(SIGTERM);
}

void BackendCluster::Start(int i) {
    std::vector<std::string> args = {"--store", target_, "--public-url", balancer_.Url(), "--keep-alive", "0.5",
                                     "--sign-ups-per-minute", "100000"};
    // The caller's options follow the fixed ones and are used again at every restart.
    args.insert(args.end(), extra_.begin(), extra_.end());
    processes_[static_cast<size_t>(i)] = testsupport::ServeBackend(data_.Path().string(), ports_[i], args).process;
}

int BackendCluster::Stop(int i, int signal) { return processes_[static_cast<size_t>(i)]->Stop(signal); }

void BackendCluster::Signal(int i, int signal) const { ::kill(processes_[static_cast<size_t>(i)]->Pid(), signal); }

void BackendCluster::WaitUntilServed() const {
    // Every process answers its health check, and the balancer has seen one of them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A failed connection gives an empty result, which counts as not up yet instead of ending the
    // wait.
    auto up = [&] {
        for (const auto& process : direct_) {
            auto health = process.Client()->Get("/healthz");
            if (!health || health->status != 200) return false;
        }
        auto through = balancer_.Client()->Get("/healthz");
        return through && through->status == 200;
    };
    while (!up()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the cluster did not come up");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Health checks run every second: after one more round every process is in the rotation.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

}  // namespace snortlock::backend::testing
