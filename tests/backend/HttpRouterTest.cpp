/*
 * Tests the router without a network: requests are filled in by hand and passed to Find, and to
 * Handle where a handler has to run. A table of paths pins down what each kind of parameter takes
 * and which route wins, and another pins down how exceptions thrown by a handler become answers
 * and counted errors. The last test matches a very long path on a thread with a small stack.
 */
#include "backend/HttpRouter.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "backend/Metrics.h"
#include "backend/Store.h"
#include "backend/StoreFailureAnswer.h"

namespace snortlock::backend {
namespace {

// The order of registration is part of what is tested: where two patterns match a path, the one
// added first wins. The handlers do nothing because these routes are only looked up, never run.
HttpRouter Routes() {
    HttpRouter router;
    auto none = [](const HttpRequest&, HttpResponse&) {};
    router.Get("/.settings/closed.json", none);
    router.Get("/studio/clips/{category}/{key}", none);
    router.Get("/{path*}.json", none);
    router.Get("/files/{path+}", none);
    router.Post("/v1/projects/{project}/namespaces/{namespace}:fetch", none);
    router.Get("/healthz", none);
    return router;
}

// The route a request finds and what its parameters took; "" when it was answered 404.
std::pair<std::string, std::vector<std::string>> Find(const HttpRouter& router, const std::string& method,
                                                      const std::string& path) {
    HttpRequest req;
    req.method = method;
    req.target = path;
    req.path = path;
    HttpResponse res;
    const HttpRouter::Route* route = router.Find(req, res);
    // Without a route the first member is the status as text, "404" or, for an unknown method,
    // "400".
    if (!route) return {std::to_string(res.status), {}};
    // The first entry of the matches is not a parameter value, so it is left out.
    return {route->pattern.Text(), std::vector<std::string>(req.matches.begin() + 1, req.matches.end())};
}

TEST(HttpRouterTest, MatchesLiteralsAndParameters) {
    using Values = std::vector<std::string>;
    struct Case {
        const char* method;
        std::string path;
        std::string route;
        Values values;
    };
    // {name} takes one nonempty segment, {path*} takes any text with slashes, even none, and
    // {path+} needs at least one character. So "/.json" gives an empty path, while "/files/" and
    // "/studio/clips//k" find nothing. "/studio/clips/7/k.json" goes to the clips route, which was
    // added before the database route. HEAD finds the routes added with Get.
    const std::vector<Case> cases = {
        {"GET", "/healthz", "/healthz", {}},
        {"HEAD", "/healthz", "/healthz", {}},
        {"GET", "/healthz/", "404", {}},
        {"GET", "/.settings/closed.json", "/.settings/closed.json", {}},
        {"GET", "/votes/1/k.json", "/{path*}.json", {"votes/1/k"}},
        {"GET", "/.json", "/{path*}.json", {""}},
        {"GET", "/a.json.json", "/{path*}.json", {"a.json"}},
        {"GET", "/json", "404", {}},
        {"GET", "/studio/clips/7/k", "/studio/clips/{category}/{key}", {"7", "k"}},
        {"GET", "/studio/clips/7/k.json", "/studio/clips/{category}/{key}", {"7", "k.json"}},
        {"GET", "/studio/clips/7/k/x", "404", {}},
        {"GET", "/studio/clips//k", "404", {}},
        // Added after the database route, which takes what both match.
        {"GET", "/files/a/b.mp4", "/files/{path+}", {"a/b.mp4"}},
        {"GET", "/files/a.json", "/{path*}.json", {"files/a"}},
        {"GET", "/files/", "404", {}},
        {"POST", "/v1/projects/p/namespaces/n:fetch", "/v1/projects/{project}/namespaces/{namespace}:fetch", {"p", "n"}},
        {"POST", "/v1/projects/p/q/namespaces/n:fetch", "404", {}},
        {"PUT", "/healthz", "404", {}},
        {"BREW", "/healthz", "400", {}},
    };
    HttpRouter router = Routes();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        auto [route, values] = Find(router, c.method, c.path);
        EXPECT_EQ(route, c.route);
        EXPECT_EQ(values, c.values);
    }
}

TEST(HttpRouterTest, RefusesPatternsItCannotMatch) {
    // Two parameters side by side leave no literal to show where the first ends, and the second
    // pattern never closes its brace. Both must throw when the route is added, not when a request
    // comes.
    for (const char* pattern : {"/{a}{b}", "/files/{path"}) EXPECT_THROW(HttpRouter().Get(pattern, {}), std::invalid_argument) << pattern;
}

TEST(HttpRouterTest, AnswersStoreFailuresAsTheEndpointsSay) {
    struct Case {
        std::function<void()> fail;
        int status;
        const char* error;
        int storeErrors;  // counted
    };
    // The body carries a fixed text for each kind of failure, not the exception's message. A full
    // disk is answered 507 and not counted as a store error; the other two store exceptions count
    // one each. An exception from outside the store is a 500 that leaves the counter at 0.
    const std::vector<Case> cases = {
        {[] { throw StorageFull("disk full"); }, 507, "Insufficient storage", 0},
        {[] { throw StoreUnavailable("no connection"); }, 503, "Service unavailable", 1},
        {[] { throw StoreError("constraint"); }, 500, "Internal error", 1},
        {[] { throw std::runtime_error("other"); }, 500, "Internal error", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // New metrics for each case, so the counter read at the end holds this case's failure
        // alone.
        Metrics metrics;
        HttpRouter router;
        router.AnswerFailures(StoreFailureAnswer(metrics));
        router.Post("/w", [&](const HttpRequest&, HttpResponse& res) {
            // Set before the failure, so the check below can tell whether the half-made answer was
            // dropped.
            res.SetHeader("ETag", "\"half-made\"");
            c.fail();
        });
        HttpRequest req;
        req.method = "POST";
        req.target = req.path = "/w";
        HttpResponse res;
        // Find has to come first, since it yields the route that Handle runs. The handler's
        // exception must be turned into an answer inside Handle and not reach the test.
        router.Handle(*router.Find(req, res), req, res);
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.body, Json({{"error", c.error}}).dump());
        EXPECT_FALSE(res.headers.contains("ETag")) << "nothing of the failed answer is kept";
        EXPECT_NE(metrics.Text(0).find("snortlock_store_errors_total " + std::to_string(c.storeErrors)), std::string::npos);
    }
}

// Runs `job` on a thread with a small stack, as a check that it needs little.
void OnSmallStack(const std::function<void()>& job) {
    // 128 KiB. A matcher that recursed once per character would need stack in proportion to the
    // path and could overflow it.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 128 * 1024);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // wants; the job travels through the void pointer instead.
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&job)), 0);
    // The job is passed by address and belongs to the caller, so the thread must be finished
    // before this function returns. The join also makes the job's results visible to the caller.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(HttpRouterTest, MatchesAPathAtTheLengthCapOnASmallStack) {
    HttpRouter router = Routes();
    // 1 + 8180 + 5 = 8186 characters, of which the parameter must take the 8180 in the middle.
    std::string path = "/" + std::string(8180, 'a') + ".json";
    std::pair<std::string, std::vector<std::string>> found;
    OnSmallStack([&] { found = Find(router, "GET", path); });
    EXPECT_EQ(found.first, "/{path*}.json");
    EXPECT_EQ(found.second, std::vector<std::string>{std::string(8180, 'a')});
}

}  // namespace
}  // namespace snortlock::backend
