/*
 * Checks what a listener of a database location is sent when writes land at, above, below or
 * beside it, and what plain reads then return. The main test walks a table of cases: it opens a
 * stream, takes the first event as the snapshot of that moment, then sends each write over HTTP as
 * admin and compares the events that follow in order. Events are read one at a time from the
 * stream, so each one has to be consumed before the next step, or it would be taken for that
 * step's answer.
 */
#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace snortlock::backend::testing {
namespace {

// One step of a case. An empty `events` means the listener must hear nothing of this write.
struct Write {
    std::string method;
    std::string path;
    std::string body;
    // What a listener of the case's location receives, in order ({name, {"path","data"}}).
    std::vector<std::pair<std::string, Json>> events;
};

// Steps run in order on one open stream, so a later step builds on the data that earlier ones
// left.
struct StreamCase {
    std::string name;
    std::string location;
    std::vector<Write> writes;
};

// Event payload as the listener sees it: `path` is relative to the listened location, with "/" for
// the location itself, and null `data` means removed.
Json At(const char* path, Json data) { return Json{{"path", path}, {"data", std::move(data)}}; }

class DatabaseStreamTest : public ServerFixture {
protected:
    // A failed ASSERT in here returns from Send only; the calling test runs on to its next line.
    void Send(const Write& write) {
        auto headers = server->AdminHeaders();
        // Any method other than PUT or PATCH goes out as DELETE, and its body is ignored.
        httplib::Result result = write.method == "PUT"     ? client->Put(write.path.c_str(), headers, write.body, "application/json")
                                 : write.method == "PATCH" ? client->Patch(write.path.c_str(), headers, write.body, "application/json")
                                                           : client->Delete(write.path.c_str(), headers);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << write.method << " " << write.path << ": " << result->body;
    }
};

TEST_F(DatabaseStreamTest, EventsOfAddChangeAndRemoveAtEveryDepth) {
    // What a write above the location looks like depends on how deep its members reach. For a
    // listener at /m/n, patching /m with {"n":{"y":3}} replaces n whole and arrives as a put of
    // {"y":3} at "/". Patching /m with {"n/x":2,"n/w":3,"z":6} changes children of n only, so it
    // arrives as a patch of x and w, and z is dropped as outside the location.
    const std::vector<StreamCase> cases = {
        {"below the listened location",
         "/a",
         {{"PUT", "/a/b/c.json", "1", {{"put", At("/b/c", 1)}}},
          {"PUT", "/a/b/c.json", "2", {{"put", At("/b/c", 2)}}},
          {"PUT", "/a/b/d.json", R"({"e":true})", {{"put", At("/b/d", {{"e", true}})}}},
          {"DELETE", "/a/b/c.json", "", {{"put", At("/b/c", nullptr)}}},
          {"PATCH", "/a/b.json", R"({"f":"x","d":null})", {{"patch", At("/b", {{"f", "x"}, {"d", nullptr}})}}}}},
        {"above the listened location",
         "/m/n",
         {{"PUT", "/m.json", R"({"n":{"x":1},"z":2})", {{"put", At("/", {{"x", 1}})}}},
          {"PATCH", "/m.json", R"({"n":{"y":3}})", {{"put", At("/", {{"y", 3}})}}},
          {"PATCH", "/m.json", R"({"z":5})", {}},
          {"PATCH", "/m/n.json", R"({"x":1,"y":null})", {{"patch", At("/", {{"x", 1}, {"y", nullptr}})}}},
          {"PATCH", "/m.json", R"({"n/x":2,"n/w":3,"z":6})", {{"patch", At("/", {{"x", 2}, {"w", 3}})}}},
          {"DELETE", "/m.json", "", {{"put", At("/", nullptr)}}}}},
        {"one patch of a tally's two counts is one event",
         "/votes/1709378831993",
         {{"PATCH", "/votes/1709378831993.json", R"({"clip02/laughers":3,"clip02/notLaughers":4})",
           {{"patch", At("/", {{"clip02/laughers", 3}, {"clip02/notLaughers", 4}})}}}}},
        {"at the root, with deep patch members and arrays",
         "/",
         {{"PATCH", "/p/q.json", R"({"r":1,"s/t":2})", {{"patch", At("/p/q", {{"r", 1}, {"s/t", 2}})}}},
          {"PUT", "/u.json", "[1,2]", {{"put", At("/u", {1, 2})}}},
          {"PUT", "/u/1.json", "null", {{"put", At("/u/1", nullptr)}}}}},
        {"siblings sharing a name prefix are unrelated",
         "/k",
         {{"PUT", "/kk.json", "1", {}}, {"PUT", "/k/x.json", "1", {{"put", At("/x", 1)}}}}},
        {"a location that already holds data",
         "/seeded/deep",
         {{"PUT", "/seeded/deep/v.json", "2", {{"put", At("/v", 2)}}}}},
    };
    // Written before any stream opens, so that the last case starts from a first event holding
    // {"v":1} instead of null.
    AdminPut("/seeded/deep", {{"v", 1}});
    ASSERT_EQ(AdminGet("/seeded/deep"), (Json{{"v", 1}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read from the server instead of written into the table, because the root case also sees
        // what earlier cases left behind.
        Json initial = AdminGet(c.location);
        auto stream = Listen(c.location);
        auto first = stream->Next();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->name, "put");
        EXPECT_EQ(first->data, At("/", initial));
        for (const auto& write : c.writes) {
            SCOPED_TRACE(write.method + " " + write.path + " " + write.body);
            Send(write);
            // A marker write after each step shows that nothing else was sent in between.
            for (const auto& [name, data] : write.events) {
                auto event = stream->Next();
                ASSERT_TRUE(event);
                EXPECT_EQ(event->name, name);
                EXPECT_EQ(event->data, data);
            }
            // The root is turned into an empty prefix, as "/" + "/marker.json" would start with
            // two slashes.
            Send({"PUT", (c.location == "/" ? "" : c.location) + "/marker.json", "true", {}});
            auto marker = stream->Next();
            ASSERT_TRUE(marker);
            EXPECT_EQ(marker->data, At("/marker", true)) << marker->data.dump();
            // Removing the marker restores the location for the next step; its own event is read
            // below so that it isn't mistaken for that step's first one.
            Send({"DELETE", (c.location == "/" ? "" : c.location) + "/marker.json", "", {}});
            auto removed = stream->Next();
            ASSERT_TRUE(removed);
            EXPECT_EQ(removed->data, At("/marker", nullptr));
        }
    }
}

TEST_F(DatabaseStreamTest, IdleStreamsGetKeepAlives) {
    auto stream = Listen("/idle");
    ASSERT_EQ(stream->Next()->name, "put");
    // The initial put is already consumed and nothing is written, so only a keep-alive can come
    // next.
    auto event = stream->Next(true);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->name, "keep-alive");
    EXPECT_TRUE(event->data.is_null());
}

TEST_F(DatabaseStreamTest, ManyListenersOfOneLocationAllGetEachWrite) {
    std::vector<std::unique_ptr<EventStreamReader>> streams;
    for (int i = 0; i < 20; ++i) streams.push_back(Listen("/fan"));
    // Every first event is taken before the write; a listener that joined later would find x
    // inside its snapshot and get no separate event for it.
    for (auto& stream : streams) ASSERT_TRUE(stream->Next());
    AdminPut("/fan/x", 7);
    for (auto& stream : streams) {
        auto event = stream->Next();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->data, At("/x", 7));
    }
    // New listeners share one first event until the next change; it must not be a stale one.
    auto late = Listen("/fan");
    EXPECT_EQ(late->Next()->data, At("/", {{"x", 7}}));
}

TEST_F(DatabaseStreamTest, AFirstSnapshotLargerThanAStreamsQueueArrivesWhole) {
    // Written in parts, as one write is limited in size; together past the queue's 8 MiB.
    const std::string blob(1 << 20, 'c');
    // Three patches of three 1 MiB clips make 9 MiB. A patch keeps the clips of the earlier parts,
    // where a put to /big would replace them.
    for (int part = 0; part < 3; ++part) {
        Json clips = Json::object();
        // Numbers run on across parts: part 2, i 2 gives clip8, the last of nine.
        for (int i = 0; i < 3; ++i) clips["clip" + std::to_string(part * 3 + i)] = blob;
        auto result = client->Patch("/big.json", server->AdminHeaders(), clips.dump(), "application/json");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    auto stream = Listen("/big");
    auto first = stream->Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "put");
    EXPECT_EQ(first->data["data"].size(), 9u);
    EXPECT_EQ(first->data["data"]["clip8"], blob);
    // The stream goes on past it.
    AdminPut("/big/clip9", 1);
    auto next = stream->Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->data, At("/clip9", 1));
}

TEST_F(DatabaseStreamTest, ReadsShallowSilentAndRenderedArrays) {
    AdminPut("/r", {{"list", {"a", "b"}}, {"n", 1}, {"o", {{"p", {{"q", 1}}}}}});
    EXPECT_EQ(AdminGet("/r"), (Json{{"list", {"a", "b"}}, {"n", 1}, {"o", {{"p", {{"q", 1}}}}}}));
    // Shallow reads give true for each child, whether it is an array, a number or an object.
    auto shallow = client->Get("/r.json?shallow=true", server->AdminHeaders());
    EXPECT_EQ(Json::parse(shallow->body), (Json{{"list", true}, {"n", true}, {"o", true}}));
    auto silent = client->Put("/r/n.json?print=silent", server->AdminHeaders(), "2", "application/json");
    EXPECT_EQ(silent->status, 204);
    EXPECT_TRUE(silent->body.empty());
    EXPECT_EQ(AdminGet("/r/n"), 2);
    // Empty objects do not exist: writing one removes the location.
    AdminPut("/r/o", Json::object());
    // A removed location reads as null, just like one that was never written.
    EXPECT_TRUE(AdminGet("/r/o").is_null());
    EXPECT_TRUE(AdminGet("/missing/path").is_null());
}

}  // namespace
}  // namespace snortlock::backend::testing
