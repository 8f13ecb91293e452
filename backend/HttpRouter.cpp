#include "backend/HttpRouter.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "backend/Http.h"
#include "backend/Metrics.h"
#include "backend/UtcTime.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

const char* ReasonFor(int status) {
    switch (status) {
        case 400: return "Bad request";
        case 404: return "Not found";
        case 405: return "Method not allowed";
        case 413: return "Payload too large";
        case 414: return "URI too long";
        default: return "Request failed";
    }
}

bool IsKnownMethod(const std::string& method) {
    static const std::array<const char*, 10> known = {"GET",     "HEAD",  "POST",  "PUT", "DELETE",
                                                      "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
    for (const char* name : known)
        if (method == name) return true;
    return false;
}

}  // namespace

void HttpRouter::Get(const std::string& pattern, Handler handler, Gate gate) {
    Add("GET", pattern, std::move(handler), std::move(gate));
}
void HttpRouter::Put(const std::string& pattern, Handler handler, Gate gate) {
    Add("PUT", pattern, std::move(handler), std::move(gate));
}
void HttpRouter::Patch(const std::string& pattern, Handler handler, Gate gate) {
    Add("PATCH", pattern, std::move(handler), std::move(gate));
}
void HttpRouter::Post(const std::string& pattern, Handler handler, Gate gate) {
    Add("POST", pattern, std::move(handler), std::move(gate));
}
void HttpRouter::Delete(const std::string& pattern, Handler handler, Gate gate) {
    Add("DELETE", pattern, std::move(handler), std::move(gate));
}

void HttpRouter::Add(const char* method, const std::string& pattern, Handler handler, Gate gate) {
    const Route& route = routes_.emplace_back(Route{method, RoutePattern(pattern), std::move(handler), std::move(gate)});
    if (route.pattern.IsLiteral()) literal_.emplace(route.method + " " + pattern, &route);
    else withParams_.push_back(&route);
}

const HttpRouter::Route* HttpRouter::Find(HttpRequest& req, HttpResponse& res) const {
    if (!IsKnownMethod(req.method)) {
        res.status = 400;
    } else if (Http::HasBadEscape(req.target)) {
        Http::Error(res, 400, "Malformed percent-escape in the request address");
    } else {
        // A HEAD is answered as its GET, without the body.
        const std::string& method = req.method == "HEAD" ? std::string("GET") : req.method;
        if (auto found = literal_.find(method + " " + req.path); found != literal_.end()) {
            req.matches.assign(1, req.path);
            return found->second;
        }
        for (const Route* route : withParams_)
            if (route->method == method && route->pattern.Match(req.path, req.matches)) return route;
        res.status = 404;
    }
    Finish(res);
    return nullptr;
}

bool HttpRouter::Admit(const Route& route, const HttpRequest& req, HttpResponse& res) const {
    if (!route.gate) return true;
    // Stays false when the gate throws, so a failing gate refuses the request with the error that
    // Guarded wrote.
    bool admitted = false;
    Guarded(req, res, [&] { admitted = route.gate(req, res); });
    if (!admitted) Finish(res);
    return admitted;
}

void HttpRouter::Handle(const Route& route, const HttpRequest& req, HttpResponse& res) const {
    auto started = std::chrono::steady_clock::now();
    std::string at = logRequests_ ? UtcTime::Now() : std::string();
    Guarded(req, res, [&] { route.handler(req, res); });
    Finish(res);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (metrics_) metrics_->Request(route.method, route.pattern.Text(), res.status, ms / 1000);
    if (!logRequests_) return;
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", ms);
    engine::Log::Info("Server -> " + at + " " + req.method + " " + req.path + " " + std::to_string(res.status) + " " + took + " ms");
}

void HttpRouter::Finish(HttpResponse& res) {
    // A file or a stream counts as content and is left alone. A handler that only sets status 404
    // ends up with {"error": "Not found"}.
    if (res.status >= 400 && res.body.empty() && !res.file && !res.stream) Http::Error(res, res.status, ReasonFor(res.status));
}

void HttpRouter::Guarded(const HttpRequest& req, HttpResponse& res, const std::function<void()>& step) const {
    try {
        step();
        return;
    } catch (const std::exception& e) {
        engine::Log::Error("Server -> " + req.method + " " + req.path + " failed: " + e.what());
        res = HttpResponse{};
        if (answerFailure_ && answerFailure_(e, res)) return;
    } catch (...) {
        engine::Log::Error("Server -> " + req.method + " " + req.path + " failed: unknown error");
    }
    res = HttpResponse{};
    Http::Error(res, 500, "Internal error");
}

}  // namespace snortlock::backend
