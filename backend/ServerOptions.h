#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace snortlock::backend {

struct ServerOptions {
    std::filesystem::path dataDir;
    // Empty: the SQLite file of the data folder. Else a PostgreSQL database that several
    // processes share: a postgresql:// address, key=value settings or a libpq service name,
    // with no password in it (libpq reads that from PGPASSFILE or the service file).
    std::string store;
    std::string listenAddress = "127.0.0.1";
    int port = 0;                // 0: a free port
    std::string publicUrl;       // base of the addresses handed out; default http://<address>:<port>
    double keepAliveSeconds = 15;
    int64_t tokenLifetimeSeconds = 3600;
    size_t maxBodyBytes = 8u << 20;
    // Open connections, streams included; more are refused at once. 0: the open-file limit less
    // kReservedDescriptors, so that the cap is met before the descriptors run out.
    size_t maxConnections = 0;
    static constexpr size_t kReservedDescriptors = 128;
    double headTimeoutSeconds = 10;  // to receive a whole request head, idle wait included
    std::string apiKey;            // empty: any key is accepted
    std::string tokenSecret;       // empty: the secret file of the data folder
    double signUpsPerMinute = 60;  // per peer address; more are answered 429
    bool logRequests = false;      // one log line per request: method, path (no query), status, ms
    bool ignoreWriteIds = false;   // X-Write-Id neither kept nor echoed, as the hosted service does
    // The log is folded into the snapshot after this many written locations, so restarts stay quick.
    int64_t compactAfter = 20000;
};

}  // namespace snortlock::backend
