/*
 * Answers a status check from the context's stopping flag alone, read anew for each request; no
 * other part is probed.
 */
#include "backend/HealthEndpoint.h"

#include "backend/Http.h"

namespace snortlock::backend {

void HealthEndpoint::Register(HttpRouter& server) {
    server.Get("/healthz", [this](const HttpRequest&, HttpResponse& res) {
        if (context_.Stopping()) return Http::Error(res, 503, "stopping");
        Http::SendJson(res, 200, Json{{"status", "ok"}});
    });
}

}  // namespace snortlock::backend
