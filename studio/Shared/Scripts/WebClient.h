#pragma once
#include <functional>
#include <memory>
#include <string>

namespace Tarn::Shared {

// The outcome of one GET: the body on success; on failure, why (transport error or status).
struct WebResult {
    bool success = false;
    std::string error;
    std::string body;
};

// The studio services' way to the network: a GET whose whole body is kept in memory. The
// completion always runs on the main thread, never inside Get. Tests swap in a scripted client.
class WebClient {
public:
    using Completion = std::function<void(const WebResult&)>;

    virtual ~WebClient() = default;
    virtual void Get(const std::string& url, Completion done) = 0;

    static WebClient& Current();
    // Replaces the client in use; nullptr restores the engine's HTTP client.
    static void SetCurrent(std::shared_ptr<WebClient> client);
};

}  // namespace Tarn::Shared
