#include "studio/Shared/Scripts/WebClient.h"

#include "engine/core/MainThread.h"

namespace Tarn::Shared {
namespace {

// Until the engine's HTTP client is linked in, every request fails plainly.
class UnavailableWebClient final : public WebClient {
public:
    void Get(const std::string& url, Completion done) override {
        engine::MainThread::Post([done = std::move(done)] { done({false, "no HTTP client in this build", {}}); });
    }
};

std::shared_ptr<WebClient>& current() {
    static std::shared_ptr<WebClient> client;
    return client;
}

WebClient& Default() {
    static UnavailableWebClient client;
    return client;
}

}  // namespace

WebClient& WebClient::Current() { return current() ? *current() : Default(); }

void WebClient::SetCurrent(std::shared_ptr<WebClient> client) { current() = std::move(client); }

}  // namespace Tarn::Shared
