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

constexpr const char* kUsage = R"(usage:
  snortlock-backend serve --data DIR [--port N] [--listen ADDR] [--public-url URL]
                    [--keep-alive SECONDS] [--token-lifetime SECONDS] [--max-body BYTES]
                    [--max-connections N] [--head-timeout SECONDS] [--api-key KEY]
      (SNORTLOCK_BACKEND_TOKEN_SECRET, when set, replaces the data folder's token secret)
  snortlock-backend seed --data DIR --media DIR
  snortlock-backend add-clip --data DIR --category KEY [--key KEY] FILE
  snortlock-backend set-config --data DIR KEY VALUE
  snortlock-backend push --data DIR [--title T] [--body B] [--data k=v]... [--device ID]
      (for push, a --data value of the form key=value is a data entry, the other one the folder)
  snortlock-backend get --data DIR PATH
  snortlock-backend events --data DIR
  snortlock-backend close --data DIR PATH
  snortlock-backend open --data DIR PATH
      (close: nobody but the admin reads PATH any more, and open streams of it are cancelled;
       open: reads of PATH follow the usual rules again)
)";

// Each open stream is a socket; the default soft limit of 1024 is too few.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

ServerOptions OptionsFrom(const CommandLine& args) {
    ServerOptions options;
    options.dataDir = args.Required("data");
    options.port = static_cast<int>(args.Number("port", 0));
    options.listenAddress = args.Flag("listen").value_or(options.listenAddress);
    options.publicUrl = args.Flag("public-url").value_or("");
    options.keepAliveSeconds = args.Number("keep-alive", options.keepAliveSeconds);
    options.tokenLifetimeSeconds = static_cast<int64_t>(args.Number("token-lifetime", 3600));
    options.maxBodyBytes = static_cast<size_t>(args.Number("max-body", static_cast<double>(options.maxBodyBytes)));
    options.maxConnections =
        static_cast<size_t>(args.Number("max-connections", static_cast<double>(options.maxConnections)));
    options.headTimeoutSeconds = args.Number("head-timeout", options.headTimeoutSeconds);
    options.apiKey = args.Flag("api-key").value_or("");
    if (const char* secret = std::getenv("SNORTLOCK_BACKEND_TOKEN_SECRET")) options.tokenSecret = secret;
    if (options.keepAliveSeconds <= 0 || options.tokenLifetimeSeconds <= 0 || options.maxConnections == 0 ||
        options.headTimeoutSeconds <= 0)
        throw CommandLine::Error("--keep-alive, --token-lifetime, --max-connections and --head-timeout must be positive");
    return options;
}

// `push --data k=v` shares its flag with `--data DIR`: a key=value form is a data entry.
std::pair<std::string, std::vector<std::string>> SplitDataFlags(const std::vector<std::string>& values) {
    std::string folder;
    std::vector<std::string> entries;
    for (const auto& value : values) {
        size_t equals = value.find('=');
        bool entry = equals != std::string::npos && equals > 0 &&
                     value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.") == equals;
        if (entry) entries.push_back(value);
        else if (folder.empty()) folder = value;
        else throw CommandLine::Error("--data DIR given twice");
    }
    return {folder, entries};
}

int Serve(const CommandLine& args) {
    ServerOptions options = OptionsFrom(args);
    // Signals are taken by sigwait on this thread only; every other thread keeps them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();
    // A few busy threads: more malloc arenas than that only add resident size.
    mallopt(M_ARENA_MAX, 4);

    DataFolder folder(options.dataDir);
    if (!folder.TryLock()) throw std::runtime_error("another server is serving " + options.dataDir.string());
    Server server(options, folder);
    server.Bind();
    folder.PublishAddress(server.BaseUrl());
    std::cout << "listening on " << server.BaseUrl() << std::endl;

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
    try {
        CommandLine args(argc, argv);
        if (args.Command() == "serve") return Serve(args);
        if (args.Command().empty() || args.Command() == "help") {
            std::cout << kUsage;
            return args.Command().empty() ? 2 : 0;
        }
        signal(SIGPIPE, SIG_IGN);
        auto [folder, entries] = SplitDataFlags(args.FlagValues("data"));
        if (folder.empty()) throw CommandLine::Error("--data DIR is required");
        return AdminCommands::Run(args.Command(), folder, args.Positional(),
                                  [&args, &entries](const std::string& name) {
                                      return name == "data-entry" ? entries : args.FlagValues(name);
                                  },
                                  std::cout);
    } catch (const CommandLine::Error& error) {
        std::cerr << "snortlock-backend: " << error.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "snortlock-backend: " << error.what() << "\n";
        return 1;
    }
}
