#pragma once
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/HttpRequest.h"
#include "backend/HttpResponse.h"
#include "backend/RoutePattern.h"

namespace snortlock::backend {

class Metrics;

// The server's routes: a method and a RoutePattern matched against the whole decoded path.
// Literal addresses are looked up at once; the others are tried in the order they were added.
class HttpRouter {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // The handler's own first checks (credentials, api key), run before a large body is read so
    // that a refused request costs no upload; false when it answered.
    using Gate = std::function<bool(const HttpRequest&, HttpResponse&)>;
    // Answers what a handler or gate threw; false leaves it a 500.
    using Failure = std::function<bool(const std::exception&, HttpResponse&)>;

    struct Route {
        std::string method;
        RoutePattern pattern;  // its text names the route in metrics
        Handler handler;
        Gate gate;
    };

    HttpRouter() = default;
    // Its lookups point into its own routes.
    HttpRouter(const HttpRouter&) = delete;
    HttpRouter& operator=(const HttpRouter&) = delete;
    HttpRouter(HttpRouter&&) = default;

    void Get(const std::string& pattern, Handler handler, Gate gate = {});
    void Put(const std::string& pattern, Handler handler, Gate gate = {});
    void Patch(const std::string& pattern, Handler handler, Gate gate = {});
    void Post(const std::string& pattern, Handler handler, Gate gate = {});
    void Delete(const std::string& pattern, Handler handler, Gate gate = {});

    // The route for a request, its groups filled in, or nullptr after answering 404 / 400
    // (an unknown method or a malformed percent-escape).
    const Route* Find(HttpRequest& req, HttpResponse& res) const;
    // Runs the route's gate; false when it answered.
    bool Admit(const Route& route, const HttpRequest& req, HttpResponse& res) const;
    void Handle(const Route& route, const HttpRequest& req, HttpResponse& res) const;
    // An error status without a body gets {"error": reason}.
    static void Finish(HttpResponse& res);
    // Logs each handled request as "TIME METHOD /path STATUS MS ms", TIME in UTC when it came:
    // the path without its query,
    // where tokens travel, so no token reaches the log.
    void LogRequests(bool on) { logRequests_ = on; }
    // Told of every handled request: its route, status and seconds.
    void Observe(Metrics* metrics) { metrics_ = metrics; }
    void AnswerFailures(Failure answer) { answerFailure_ = std::move(answer); }

private:
    void Add(const char* method, const std::string& pattern, Handler handler, Gate gate);
    // Runs `step`; what it throws is answered by the failure answer, or else with 500.
    void Guarded(const HttpRequest& req, HttpResponse& res, const std::function<void()>& step) const;

    // A deque: routes stay where they are as others are added.
    std::deque<Route> routes_;
    std::unordered_map<std::string, const Route*> literal_;  // by "METHOD path"
    std::vector<const Route*> withParams_;
    bool logRequests_ = false;
    Metrics* metrics_ = nullptr;
    Failure answerFailure_;
};

}  // namespace snortlock::backend
