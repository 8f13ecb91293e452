/*
 * Runs the backend's admin commands as child processes against a temporary data folder and checks
 * their exit status, their output and what a server then hands out. Commands go through the
 * fixture's Admin helper, which adds the store and folder arguments, while AdminGet parses what
 * `get` prints. Some tests run commands with no server up and others while one serves, so the
 * folder and its store carry the state between processes. Where a test listens to a stream, it
 * reads the first event before it runs the command, or the later wait would return the initial
 * state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "ServerFixture.h"
#include "TestStore.h"
#include "backend/AdminSession.h"
#include "backend/SampleContent.h"

namespace snortlock::backend::testing {
namespace {

namespace fs = std::filesystem;

// No leading slash: the admin commands take it as it stands, and requests to the server put "/" in
// front.
const std::string kContent = "flamelink/environments/production/content";

// The smallest file with the layout of an MP4: ftyp, moov and an mdat holding media.
void WriteWholeMp4(const fs::path& path, const std::string& media) {
    // A box is a four-byte big-endian length, a four-letter type and the payload. The length
    // counts its own eight header bytes, so "ftyp" with "isom" is 8 + 4 = 12 and starts with the
    // bytes 00 00 00 0C, and the empty moov is 8 long.
    auto box = [](const std::string& type, const std::string& payload) {
        std::uint32_t n = static_cast<std::uint32_t>(8 + payload.size());
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)} + type + payload;
    };
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read straight after.
    std::ofstream(path, std::ios::binary) << box("ftyp", "isom") << box("moov", "") << box("mdat", media);
}
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own data folder and the two helpers that run commands on it.
class AdminTest : public ::testing::Test {
protected:
    // Needs the command name as the first argument. Both insertions go right behind it, the later
    // one in front of the earlier, so {"get", "a"} becomes get, the store arguments, --data, the
    // folder, a. The arguments are taken by value because they are changed here.
    std::pair<int, std::string> Admin(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--data", data.Path().string()});
        auto store = StoreArguments(data.Path());
        args.insert(args.begin() + 1, store.begin(), store.end());
        return BackendProcess::Run(args);
    }
    // Reads through the `get` command rather than over HTTP, so it works with or without a server.
    // A failing status is recorded but does not stop the test; the output is parsed either way.
    Json AdminGet(const std::string& path) {
        auto [status, out] = Admin({"get", path});
        EXPECT_EQ(status, 0);
        return Json::parse(out);
    }

    // A fixture member outlives the locals of a test body, so a server declared in a test is
    // stopped before its folder is removed.
    TempDir data;
};

// Seed without a server, then serve on a free port: every address handed out works there.
TEST_F(AdminTest, SeededContentIsServedWithWorkingAddresses) {
    // Seeding runs before a port is known, so the addresses checked below cannot have been fixed
    // at this point.
    ASSERT_EQ(Admin({"seed", "--media", SampleMedia().string()}).first, 0);
    BackendProcess server(data.Path());
    auto client = server.Client();
    std::string auth = "?auth=" + server.AdminCredential();
    // Takes a path without leading slash or suffix: "votes/42" is requested as
    // "/votes/42.json?auth=...".
    auto get = [&](const std::string& path) { return Json::parse(client->Get(("/" + path + ".json" + auth).c_str())->body); };

    Json specials = get(kContent + "/database/en-US/1718827733215/videos");
    Json videos = get(kContent + "/database/en-US/1709378831993/videos");
    // The sizes are checked first, because the loop below would pass without a single check on an
    // empty category.
    ASSERT_EQ(specials.size(), 2u);
    ASSERT_EQ(videos.size(), 8u);
    for (const Json* category : {&specials, &videos}) {
        for (const auto& [key, record] : category->items()) {
            SCOPED_TRACE(key);
            EXPECT_EQ(record["uniqueKey"], key);
            std::string url = record["url"];
            ASSERT_TRUE(url.starts_with(server.Url() + "/files/clips/")) << url;
            auto file = client->Get(url.substr(server.Url().size()).c_str());
            ASSERT_EQ(file->status, 200);
            EXPECT_GT(file->body.size(), 1000u);
            // The first four bytes of an MP4 are the length of its first box, so the type is at
            // offset 4.
            EXPECT_EQ(file->body.substr(4, 4), "ftyp");
        }
    }
    // Seeding gives a clip a tally of zeros, not an absent one.
    EXPECT_EQ(get("votes/1709378831993/clip01"), (Json{{"laughers", 0}, {"notLaughers", 0}}));

    // Public tables, fetched without credentials as the game does.
    Json promotion = Json::parse(client->Get(("/" + kContent + "/crossPromotion/en-US.json").c_str())->body);
    ASSERT_GE(promotion.size(), 3u);
    EXPECT_EQ(promotion["snortlock"]["identifierAndroid"], "com.brackenlowgames.snortlock");
    for (const auto& [key, game] : promotion.items()) {
        // An ASSERT here, since indexing the list below needs it to be an array with elements.
        ASSERT_TRUE(game["videos"].is_array()) << key;
        ASSERT_EQ(game["videos"].size(), 2u);
        std::string url = game["videos"][0]["url"];
        EXPECT_EQ(client->Get(url.substr(server.Url().size()).c_str())->status, 200) << url;
    }
    Json versions = Json::parse(client->Get(("/" + kContent + "/gameVersion/en-US.json").c_str())->body);
    EXPECT_TRUE(versions["snortlock"]["minAndroidVersion"].is_string());

    auto fetched = client->Post("/v1/projects/p/namespaces/firebase:fetch?key=k", "{}", "application/json");
    Json entries = Json::parse(fetched->body)["entries"];
    // The whole object is compared, so an extra entry fails the test as much as a missing or
    // changed one. The two category entries name the catalogue ids read above.
    EXPECT_EQ(entries, (Json{{"category_specials", "1718827733215"}, {"category_videos", "1709378831993"},
                             {"loading_period", "30"}, {"sequence_ad", "7,2,3,5,3"},
                             {"sequence_rate", "13,17,19,23,29"}, {"cache_queue_size", "3"}}));
    // The ad's media must be fetchable from this same server, like the clips.
    Json ad = Json::parse(client->Get("/v1/ads?unit=ca-app-pub-3940256099942544/5224354917&format=rewarded")->body);
    EXPECT_EQ(client->Get(ad["creative"]["url"].get<std::string>().substr(server.Url().size()).c_str())->status, 200);
}

// Each bad file must be refused with the right message and leave neither a record nor a published
// file. A good file is then added to the same category, which shows that the refusals came from
// the content.
TEST_F(AdminTest, AddClipRefusesAFileThatIsNotAWholeMp4) {
    // Beside the data folder, not in it; named after it, as two suites may run at once.
    fs::path whole = data.Path().string() + "-whole.mp4";
    WriteWholeMp4(whole, std::string(4000, 'm'));
    // The whole file is 12 + 8 + 4008 = 4028 bytes, so the half kept below is 2014: ftyp and moov
    // are complete and the cut falls inside mdat, whose length then promises more than is there.
    std::string bytes = ReadAll(whole);
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"text", "not really a video but bytes"},
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name has a space in it on purpose. The braces around the next statement close the
        // file, so its bytes are on disk before AddClip reads them.
        fs::path clip = data.Path().string() + "-bad clip.mp4";
        { std::ofstream(clip, std::ios::binary) << c.content; }
        try {
            // Calls the import in process to see the exception itself. The session is gone at the
            // end of the try block, before AdminGet opens the store from another process.
            AdminSession session(data.Path(), StoreTarget(data.Path()));
            SampleContent::AddClip(session, "42", "bad_clip", clip);
            ADD_FAILURE() << "added";
        } catch (const std::invalid_argument& error) {
            // The text is compared as well, since another bad argument could raise the same
            // exception type.
            EXPECT_NE(std::string(error.what()).find("is not a whole MP4 file"), std::string::npos) << error.what();
        }
        // A default Json is null, which is what `get` prints for a location that holds nothing.
        EXPECT_EQ(AdminGet(kContent + "/database/en-US/42/videos/bad_clip"), Json());
        EXPECT_FALSE(fs::exists(data.Path() / "files/clips/42/bad_clip.mp4"));
        fs::remove(clip);
    }
    EXPECT_EQ(Admin({"add-clip", "--category", "42", "--key", "good", whole.string()}).first, 0);
    EXPECT_EQ(AdminGet(kContent + "/database/en-US/42/videos/good")["uniqueKey"], "good");
    fs::remove(whole);
}

// With a server running, the admin commands go through it, so its listeners see the changes.
TEST_F(AdminTest, CommandsAgainstARunningServer) {
    BackendProcess server(data.Path(), {"--keep-alive", "0.2"});
    // The trailing first Next() takes the event with the present state, so the one after it is the
    // change made by add-clip.
    EventStreamReader catalogue(server.Url(), "/" + kContent + "/database/en-US/42/videos.json?auth=" + server.AdminCredential());
    ASSERT_TRUE(catalogue.Next());

    // Resolves to a file beside the data folder, again with a space in its name.
    fs::path clip = data.Path() / "../my clip.mp4";
    WriteWholeMp4(clip, "a clip's media");
    auto [added, record] = Admin({"add-clip", "--category", "42", "--key", "new_clip", clip.string()});
    ASSERT_EQ(added, 0);
    auto event = catalogue.Next();
    ASSERT_TRUE(event);
    // The path is relative to the location listened to, so the category does not appear in it.
    EXPECT_EQ(event->data["path"], "/new_clip");
    EXPECT_EQ(event->data["data"]["uniqueKey"], "new_clip");
    std::string url = event->data["data"]["url"];
    // The published copy must equal the source byte for byte, not just exist.
    EXPECT_EQ(server.Client()->Get(url.substr(server.Url().size()).c_str())->body, ReadAll(clip));
    EXPECT_EQ(AdminGet("votes/42/new_clip"), (Json{{"laughers", 0}, {"notLaughers", 0}}));
    // A category that would climb out of its folder is refused.
    EXPECT_NE(Admin({"add-clip", "--category", "../x", clip.string()}).first, 0);
    fs::remove(clip);

    EXPECT_EQ(Admin({"set-config", "loading_period", "12"}).first, 0);
    // A value the game would misread is refused, and the one before stays.
    for (auto [key, value] : {std::pair{"loading_period", "abc"}, {"loading_period", "0"}, {"loading_period", "+5"},
                              {"cache_queue_size", "99"}, {"sequence_ad", "7,,3"}, {"category_videos", "12a"}})
        EXPECT_EQ(Admin({"set-config", key, value}).first, 1) << key << " " << value;
    // A well-formed list is accepted after the malformed one above was refused.
    EXPECT_EQ(Admin({"set-config", "sequence_ad", "4,2"}).first, 0);
    // A key without a known format takes free text.
    EXPECT_EQ(Admin({"set-config", "a_studio_key", "any text"}).first, 0);
    auto fetched = server.Client()->Post("/v1/projects/p/namespaces/firebase:fetch?key=k", "{}", "application/json");
    // Still 12, the last accepted value, after "abc", "0" and "+5" were refused.
    EXPECT_EQ(Json::parse(fetched->body)["entries"]["loading_period"], "12");
    EXPECT_EQ(Json::parse(fetched->body)["entries"]["sequence_ad"], "4,2");

    // Any database value, such as the update minimum, is written and listed without curl.
    const std::string versions = kContent + "/gameVersion/en-US/snortlock";
    // The value argument is JSON, so a string carries its own quotes inside the raw literal.
    EXPECT_EQ(Admin({"set", versions + "/minAndroidVersion", R"("1.0.0.2")"}).first, 0);
    EXPECT_EQ(Admin({"set", versions + "/updateUrl", R"("https://example.com/u")"}).first, 0);
    EXPECT_EQ(AdminGet(versions + "/minAndroidVersion"), "1.0.0.2");
    // `list` prints the names of the children, one to a line, without their values.
    EXPECT_EQ(Admin({"list", versions}), std::make_pair(0, std::string("minAndroidVersion\nupdateUrl\n")));

    EventStreamReader device(server.Url(), "/v1/push/stream?key=k&device=d1");
    // The stream's opening event is taken first; the next one must be the push.
    ASSERT_TRUE(device.Next());
    // Here --data carries the message's pairs, while the one Admin adds in front carries the
    // folder, and that folder must not turn up in the message. A pair splits at its first "=", so
    // "b=x=y" is key b with the value "x=y".
    EXPECT_EQ(Admin({"push", "--title", "T", "--body", "B", "--data", "a=1", "--data", "b=x=y"}).first, 0);
    auto message = device.Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->data["notification"], (Json{{"title", "T"}, {"body", "B"}}));
    EXPECT_EQ(message->data["data"], (Json{{"a", "1"}, {"b", "x=y"}}));

    server.Client()->Post("/v1/analytics:collect?key=k", R"({"client_id":"c","events":[{"name":"custom_lang","params":{"lang":"en"}}]})",
                          "application/json");
    // `events` prints a JSON object to a line, hence the line-wise read.
    auto [listed, lines] = Admin({"events"});
    EXPECT_EQ(listed, 0);
    std::istringstream in(lines);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    Json stored = Json::parse(line);
    EXPECT_EQ(stored["name"], "custom_lang");
    EXPECT_EQ(stored["params"], (Json{{"lang", "en"}}));
    // The event was sent without a sign-in, so it is filed under its client_id with the prefix
    // "client:".
    EXPECT_EQ(stored["user"], "client:c");
    EXPECT_TRUE(stored["time"].is_string());
    EXPECT_NE(Admin({"no-such-command"}).first, 0);
}

// Closed locations are kept in the data folder: a restart keeps them closed, and a command run
// while no server runs still takes effect at the next start.
TEST_F(AdminTest, ClosedLocationsOutliveARestart) {
    const std::string catalogue = "/" + kContent + "/database/en-US/42/videos";
    // Held by pointer so that the test can stop the server and start another on the same folder.
    auto server = std::make_unique<BackendProcess>(data.Path());
    // A player's token, not the admin credential: closing is about what players may reach.
    Json player = server->SignUp();
    std::string auth = "?auth=" + player["idToken"].get<std::string>();
    // Looks the server up through the pointer at each call, so after the restart it asks the new
    // one, with the token the old one issued.
    auto status = [&](const std::string& path) { return server->Client()->Get((path + ".json" + auth).c_str())->status; };
    EventStreamReader stream(server->Url(), catalogue + ".json" + auth);
    ASSERT_TRUE(stream.Next());

    // `close` prints the full list of closed locations after the change, one to a line.
    EXPECT_EQ(Admin({"close", catalogue}), std::make_pair(0, catalogue + "\n"));
    auto cancel = stream.Next();
    ASSERT_TRUE(cancel);
    // A stream that was open when its location closed is told so with a "cancel" event.
    EXPECT_EQ(cancel->name, "cancel");

    server.reset();
    // No server runs now, so the command works on the folder itself. The path is given without a
    // slash and listed with one.
    EXPECT_EQ(Admin({"close", "votes/42"}), std::make_pair(0, catalogue + "\n/votes/42\n"));
    server = std::make_unique<BackendProcess>(data.Path());
    EXPECT_EQ(status(catalogue), 403);
    EXPECT_EQ(status("/votes/42"), 403);
    // `open` prints what remains closed, so only the tally location is left.
    EXPECT_EQ(Admin({"open", catalogue}), std::make_pair(0, std::string("/votes/42\n")));
    EXPECT_EQ(status(catalogue), 200);
    // A dot is not allowed in a database key, so no such location can be closed.
    EXPECT_NE(Admin({"close", "a.b"}).first, 0);
}

// Behind a proxy, players get the public address while the admin commands still reach the
// server on this machine.
TEST_F(AdminTest, APublicAddressIsHandedOutAndTheCommandsStillReachTheServer) {
    BackendProcess server(data.Path(), {"--public-url", "http://games.example.com:8443"});
    // The fixture's address is the local one, which the requests and commands here must use.
    EXPECT_EQ(server.Url().find("games.example.com"), std::string::npos);
    EXPECT_EQ(Admin({"set", "a", "1"}).first, 0);
    EXPECT_EQ(AdminGet("a"), 1);
    // `server.url` in the data folder holds the local address even though players are given the
    // public one.
    std::ifstream published(data.Path() / "server.url");
    std::string url;
    std::getline(published, url);
    EXPECT_EQ(url, server.Url());
}

// A backup taken while the server writes is whole, and a restore brings its state back; the
// folder a server holds cannot be restored over.
TEST_F(AdminTest, BackupWhileServingAndRestore) {
    SKIP_UNLESS_SQLITE_STORE();  // a PostgreSQL store is backed up with pg_dump
    TempDir elsewhere;
    const std::string copy = (elsewhere.Path() / "copy.sqlite").string();
    // Only named here, not created: the restore has to make the folder.
    const std::string restored = (elsewhere.Path() / "restored").string();
    {
        BackendProcess server(data.Path());
        EXPECT_EQ(Admin({"set", "a", R"({"b": 1})"}).first, 0);
        EXPECT_EQ(Admin({"set-config", "loading_period", "9"}).first, 0);
        EXPECT_EQ(Admin({"backup", "--to", copy}).first, 0);
        // Written after the backup, so finding 2 after the restore would mean the copy followed
        // the live store.
        EXPECT_EQ(Admin({"set", "a", R"({"b": 2})"}).first, 0);
        EXPECT_NE(Admin({"restore", "--from", copy}).first, 0);  // the server holds the folder
    }
    // A missing source fails, and must leave the target in a state in which the next restore still
    // succeeds. Run is called directly because Admin would add the arguments of the other folder.
    EXPECT_NE(BackendProcess::Run({"restore", "--data", restored, "--from", (elsewhere.Path() / "none").string()}).first, 0);
    ASSERT_EQ(BackendProcess::Run({"restore", "--data", restored, "--from", copy}).first, 0);
    // The first server stopped at the end of the block above. This one starts on the restored
    // folder, and its admin headers use that folder's credential.
    BackendProcess server(restored);
    EXPECT_EQ(Json::parse(server.Client()->Get("/a.json", server.AdminHeaders())->body), (Json{{"b", 1}}));
    auto fetched = server.Client()->Post("/v1/projects/p/namespaces/firebase:fetch?key=k", "{}", "application/json");
    EXPECT_EQ(Json::parse(fetched->body)["entries"]["loading_period"], "9");
}

// Operators see the process and its store answer, and the counters of the write path.
TEST_F(AdminTest, HealthAndMetrics) {
    BackendProcess server(data.Path());
    auto client = server.Client();
    auto health = client->Get("/healthz");
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");
    // One accepted write, then one read without credentials that is refused. The metrics below
    // must therefore show one PUT with 200, one GET with 403, two requests in the route's +Inf
    // bucket and a single commit.
    ASSERT_EQ(client->Put("/x.json", server.AdminHeaders(), "1", "application/json")->status, 200);
    client->Get("/nowhere/at/all.json");
    auto metrics = client->Get("/metrics");
    ASSERT_EQ(metrics->status, 200);
    EXPECT_TRUE(metrics->get_header_value("Content-Type").starts_with("text/plain; version=0.0.4"));
    // The route is its pattern.
    for (const char* line : {R"(snortlock_requests_total{method="PUT",route="/{path*}.json",status="200"} 1)",
                             R"(snortlock_requests_total{method="GET",route="/{path*}.json",status="403"} 1)",
                             R"(snortlock_request_seconds_bucket{route="/{path*}.json",le="+Inf"} 2)",
                             "snortlock_commits_total 1", "snortlock_streams_open 1",  // the tally history's own "snortlock_disk_full_total 0",
                             "snortlock_write_ids_deduped_total 0", "snortlock_store_errors_total 0"})
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line << "\n" << metrics->body;
}

}  // namespace
}  // namespace snortlock::backend::testing
