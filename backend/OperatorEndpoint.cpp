/*
 * Registers two GET handlers that capture this object, so it must outlive the router's use of
 * them.
 */
#include "backend/OperatorEndpoint.h"

#include "backend/Store.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

void OperatorEndpoint::Register(HttpRouter& server) {
    server.Get("/healthz", [this](const HttpRequest&, HttpResponse& res) {
        try {
            // The value is ignored: the read is there to make the store answer, and an exception
            // means it did not.
            context_.GetStore().GetSetting("files_base");
        } catch (const std::exception& error) {
            engine::Log::Error(std::string("Server -> health check: the store is unreachable: ") + error.what());
            res.status = 503;
            return res.SetContent("store unreachable\n", "text/plain; charset=utf-8");
        }
        // A stopping server answers 503 even while its store works, so that load balancers turn
        // away from it.
        res.SetContent(context_.Stopping() ? "stopping\n" : "ok\n", "text/plain; charset=utf-8");
        if (context_.Stopping()) res.status = 503;
    });
    server.Get("/metrics", [this](const HttpRequest&, HttpResponse& res) {
        res.SetContent(context_.GetMetrics().Text(context_.GetDatabase().StreamCount()), "text/plain; version=0.0.4; charset=utf-8");
    });
}

}  // namespace snortlock::backend
