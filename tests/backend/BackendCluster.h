#pragma once
#include <memory>
#include <string>
#include <vector>

#include "BackendProcess.h"
#include "PostgresCluster.h"
#include "tests/support/ChildProcess.h"

namespace snortlock::backend::testing {

// Three server processes over one PostgreSQL database of the test's own cluster, serving one
// data folder together, behind HAProxy run from deploy/haproxy.cfg.
class BackendCluster {
public:
    static constexpr int kProcesses = 3;

    // On a database of `postgres` (the test program's own cluster by default).
    explicit BackendCluster(std::vector<std::string> extra = {}, PostgresCluster* postgres = nullptr);
    ~BackendCluster();
    BackendCluster(const BackendCluster&) = delete;
    BackendCluster& operator=(const BackendCluster&) = delete;

    // The balancer, and each process on its own.
    const BackendAddress& Balancer() const { return balancer_; }
    const BackendAddress& Process(int i) const { return direct_[static_cast<size_t>(i)]; }
    // The database, as `serve --store` names it.
    const std::string& Store() const { return target_; }
    const std::filesystem::path& DataDir() const { return data_.Path(); }

    // Sends `signal` to process i and waits; returns its exit status.
    int Stop(int i, int signal);
    // Sends `signal` to process i and goes on (SIGSTOP leaves it holding what it was sent).
    void Signal(int i, int signal) const;
    // Starts process i again on its port (the balancer finds it by its health checks).
    void Start(int i);
    // Waits until the balancer sees every process up again.
    void WaitUntilServed() const;

private:
    TempDir data_;
    std::string target_;
    std::vector<std::string> extra_;
    std::vector<int> ports_;
    BackendAddress balancer_;
    std::vector<BackendAddress> direct_;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> processes_;
    std::unique_ptr<testsupport::ChildProcess> haproxy_;
};

}  // namespace snortlock::backend::testing
