// Peak memory of the server holding a 10,000-clip catalogue with 1,000 streams open on it.
#include <cstdio>

#include "BackendProcess.h"
#include "BenchFigures.h"
#include "StreamClients.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

namespace {

// VmHWM / VmRSS of the server, in MiB.
double Memory(int pid, const std::string& field) { return ProcStatus(pid, field) / 1024.0; }

}  // namespace

// Builds a catalogue of kClips records, stores it with one PUT and reads the server's resident
// memory before and after the streams open, so the gap between the two readings is what holding
// the streams adds. The streams object lives until main returns, which keeps the connections open
// during the later readings.
int main() {
    constexpr int kClips = 10000;
    constexpr size_t kStreams = 1000;
    const std::string catalogue = "/flamelink/environments/production/content/database/en-US/1709378831993/videos";
    TempDir data;
    BackendProcess server(data.Path());
    auto client = server.Client();
    Json videos = Json::object();
    for (int i = 0; i < kClips; ++i) {
        char key[16];
        // Padding to five digits makes clip09999 the last key both in insertion order and in
        // sorted order, which the wait for the snapshots relies on.
        std::snprintf(key, sizeof key, "clip%05d", i);
        videos[key] = {{"uniqueKey", key},
                       {"url", server.Url() + "/files/clips/1709378831993/" + key + ".mp4"},
                       {"title", std::string("Prank clip ") + key}};
    }
    std::string body = videos.dump();
    client->Put((catalogue + ".json?print=silent").c_str(), server.AdminHeaders(), body, "application/json");
    std::printf("memory_catalogue_json: %.1f MiB\n", body.size() / 1048576.0);
    std::printf("memory_rss_with_catalogue: %.1f MiB\n", Memory(server.Pid(), "VmRSS"));

    StreamClients streams(server.Url(), catalogue + ".json?auth=" + server.AdminCredential(), kStreams);
    // The last record of the first put closes every initial snapshot.
    auto arrived = streams.WaitAll("clip09999.mp4", std::chrono::seconds(120));
    size_t open = 0;
    // Adds one for each stream whose marker came in time; max() stands for one that timed out.
    for (auto t : arrived) open += t != StreamClients::Clock::time_point::max();
    std::printf("memory_streams_open: %zu streams\n", open);
    std::printf("memory_rss_with_streams: %.1f MiB\n", Memory(server.Pid(), "VmRSS"));
    // VmHWM is the highest resident size since the process started, so it also covers the PUT and
    // the sending of the snapshots.
    std::printf("memory_peak_rss: %.1f MiB\n", Memory(server.Pid(), "VmHWM"));
}
