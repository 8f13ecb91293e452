#include "studio/Shared/Scripts/WebClient.h"

#include "engine/net/HttpClient.h"

namespace Tarn::Shared {
namespace {

// The engine's HTTP client: a GET with the body in memory, completed on the main thread.
class EngineWebClient final : public WebClient {
public:
    void Get(const std::string& url, Completion done) override {
        engine::net::HttpClient::Default().Get(url, [done = std::move(done)](const engine::net::HttpResponse& response) {
            if (response.Ok())
                done({true, {}, response.body});
            else
                done({false, response.Describe(), {}});
        });
    }
};

std::shared_ptr<WebClient>& current() {
    static std::shared_ptr<WebClient> client;
    return client;
}

}  // namespace

WebClient& WebClient::Current() {
    static EngineWebClient engine;
    return current() ? *current() : engine;
}

void WebClient::SetCurrent(std::shared_ptr<WebClient> client) { current() = std::move(client); }

}  // namespace Tarn::Shared
