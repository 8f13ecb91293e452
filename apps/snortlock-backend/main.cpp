// snortlock-backend: the local backend server of Snortlock and its admin commands.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <atomic>

#include "CommandLine.h"
#include "backend/AdminCommands.h"
#include "backend/DataFolder.h"
#include "backend/Server.h"
#include "engine/core/Log.h"

namespace {

using namespace snortlock::backend;

// Each open stream is a socket; the default soft limit of 1024 is too few.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Serve(const CommandLine& args) {
    ServerOptions options = args.Serve();
    if (const char* secret = std::getenv("SNORTLOCK_BACKEND_TOKEN_SECRET")) options.tokenSecret = secret;
    // Signals are taken by sigwait on this thread only; every other thread keeps them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // A file size limit must fail the write (answered 507), not kill the server.
    signal(SIGXFSZ, SIG_IGN);
    RaiseDescriptorLimit();
    // A few busy threads: more malloc arenas than that only add resident size.
    mallopt(M_ARENA_MAX, 4);

    DataFolder folder(options.dataDir);
    // Processes of a shared store may serve one folder together; the SQLite file has one owner.
    if (!folder.TryLock(!options.store.empty()))
        throw std::runtime_error("another server is serving " + options.dataDir.string());
    Server server(options, folder);
    server.Bind();
    // The admin commands reach the server on this machine, whatever address players use.
    folder.PublishAddress(server.LocalUrl());
    std::cout << "listening on " << server.LocalUrl() << std::endl;
    if (server.BaseUrl() != server.LocalUrl()) engine::Log::Info("Server -> handing out addresses under " + server.BaseUrl());

    std::atomic<bool> failed{false};
    server.Start([&failed] {
        failed = true;
        kill(getpid(), SIGTERM);
    });
    int received = 0;
    sigwait(&signals, &received);
    if (!failed)
        engine::Log::Info(std::string("Server -> stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
    server.Stop();
    engine::Log::Info("Server -> stopped");
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The data folder holds accounts and secrets: whatever this process creates is owner-only.
    umask(077);
    CommandLine args(argc, argv);
    if (args.ExitStatus()) return *args.ExitStatus();
    try {
        if (args.Command() == "serve") return Serve(args);
        signal(SIGPIPE, SIG_IGN);
        return AdminCommands::Run(args.Command(), args.DataDir(), args.Positional(),
                                  [&args](const std::string& name) { return args.FlagValues(name); }, std::cout,
                                  std::cin);
    } catch (const std::exception& error) {
        std::cerr << "snortlock-backend: " << error.what() << "\n";
        return 1;
    }
}
