// One large player PATCH of tallies (48,000 entries, as whole records and as single counts),
// timed, with an anonymous reader asking for a public table while it is applied, and the same
// PATCH refused by the rules for one bad entry.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "BackendProcess.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using Clock = std::chrono::steady_clock;

namespace {

// Kept even so that the single-count form gives every clip both of its counts: 48,000 entries make
// 24,000 clips there, and 48,000 clips as whole records.
constexpr int kEntries = 48000;
constexpr const char* kPublicTable = "/flamelink/environments/production/content/gameVersion/en-US.json";

// With leaves set, each entry is a path to one count: i = 0 gives clip00000/laughers and i = 1
// gives clip00000/notLaughers. Otherwise each entry is a record holding both counts.
Json Tallies(bool leaves) {
    Json members = Json::object();
    for (int i = 0; i < kEntries; ++i) {
        char clip[16];
        std::snprintf(clip, sizeof clip, "clip%05d", leaves ? i / 2 : i);
        if (!leaves) members[clip] = {{"laughers", i % 97}, {"notLaughers", i % 89}};
        else members[std::string(clip) + (i % 2 ? "/notLaughers" : "/laughers")] = i % 97;
    }
    return members;
}

struct Figures {
    int status;
    double seconds;
    double bodyMegabytes;
    int reads;
    double slowestReadMs;
};

// Times one PATCH while a second thread repeats GETs of the public table on its own connection.
// The flag is raised just before the PATCH, so the reads overlap it. The body is serialized
// beforehand and stays out of the time.
Figures Patch(BackendProcess& server, const std::string& token, const std::string& category, const Json& members) {
    std::string body = members.dump();
    std::atomic<bool> done{false};
    std::atomic<bool> started{false};
    int reads = 0;
    double slowest = 0;
    std::thread reader([&] {
        auto client = server.Client();
        while (!started) std::this_thread::yield();
        while (!done) {
            auto start = Clock::now();
            auto result = client->Get(kPublicTable);
            // A failed read ends the loop uncounted, so the figures cover only reads answered with
            // 200.
            if (!result || result->status != 200) break;
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++reads;
        }
    });
    auto client = server.Client();
    // Up to 300 seconds for the answer, so that a slow PATCH is measured and not cut off.
    client->set_read_timeout(300, 0);
    std::string target = "/votes/" + category + ".json?print=silent&auth=" + token;
    started = true;
    auto start = Clock::now();
    auto result = client->Patch(target.c_str(), body, "application/json");
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done = true;
    // The reader's plain counters may be read only after this join; only the two flags are atomic.
    reader.join();
    // Status 0 means that no answer came at all.
    return {result ? result->status : 0, seconds, body.size() / 1e6, reads, slowest};
}

}  // namespace

int main() {
    TempDir data;
    BackendProcess server(data.Path());
    server.Client()->Put(kPublicTable, server.AdminHeaders(), R"({"version":"1.0.0"})", "application/json");
    std::string token = server.SignUp()["idToken"];
    // The tallies live in a variable: items() of a temporary would walk a destroyed tree (a
    // range-for keeps only the proxy alive, not the object it was taken from).
    const Json records = Tallies(false);
    std::vector<std::string> clips;
    for (const auto& [clip, tally] : records.items()) clips.push_back(clip);
    for (const char* category : {"1709378831993", "1718827733215", "1700000000000"}) server.AddToCatalogue(category, clips);
    Json refused = records;
    refused["clip00042"]["laughers"] = -1;
    struct Scenario {
        const char* name;
        const char* category;
        Json members;
    };
    for (const Scenario& s : {Scenario{"patch_48000_tally_records", "1709378831993", records},
                              Scenario{"patch_48000_tally_counts", "1718827733215", Tallies(true)},
                              Scenario{"patch_48000_refused", "1700000000000", refused}}) {
        Figures f = Patch(server, token, s.category, s.members);
        std::printf("%s_status: %d code\n", s.name, f.status);
        std::printf("%s_seconds: %.3f s\n", s.name, f.seconds);
        std::printf("%s_body: %.1f MB\n", s.name, f.bodyMegabytes);
        std::printf("%s_reads_answered_meanwhile: %d reads\n", s.name, f.reads);
        std::printf("%s_slowest_read_meanwhile: %.1f ms\n", s.name, f.slowestReadMs);
        std::fflush(stdout);
    }
}
