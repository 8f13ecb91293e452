// The catalogue path's own work on the network and main threads for one 5,000-clip first
// snapshot, without a server: the event's one parse into a document, the children diffed
// into child events, and the clips' records read by the mirror, from the document each event
// carries and, beside it, from each child's text as a parse of its own. Prints `name: value
// unit` lines (medians of 30 runs).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "bench/MedianTime.h"
#include "engine/core/Format.h"
#include "engine/json/JsonConvert.h"
#include "engine/json/JsonUtility.h"
#include "engine/net/realtime/ChildTree.h"
#include "engine/net/realtime/StreamEventParser.h"

using com::Brackenlow::Snortlock::FirebaseManager;
using engine::realtime::ChildChange;
using nlohmann::json;

namespace {

constexpr int kClips = 5000;
constexpr int kRuns = 30;

double MedianMs(const std::function<void()>& body) { return bench::MedianMs(body, kRuns); }

// The put event's data, as the server sends a catalogue's first snapshot.
std::string SnapshotEvent() {
    json clips = json::object();
    for (int i = 0; i < kClips; ++i) {
        std::string key = engine::Format("prank_{0,12:000000000000}", i + 1);
        clips[key] = {{"uniqueKey", key}, {"url", "http://127.0.0.1:8080/files/clips/" + key + ".mp4"}, {"title", "Clip"}};
    }
    return json{{"path", "/"}, {"data", clips}}.dump();
}

// What the mirror keeps; the sum keeps the reads from being optimised away.
std::size_t Keep(const FirebaseManager::Video& video) { return video.uniqueKey.size() + video.url.size(); }

}  // namespace

int main() {
    const std::string event = SnapshotEvent();
    std::vector<ChildChange> changes;
    const double parseMs = MedianMs([&] {
        json document = engine::realtime::StreamEventParser::Parse(event);
        if (document.is_discarded()) std::abort();
    });
    const double diffMs = MedianMs([&] {
        json document = engine::realtime::StreamEventParser::Parse(event);
        engine::realtime::ChildTree tree;
        changes = tree.Put("/", std::move(document["data"]));
    });
    if (changes.size() != static_cast<std::size_t>(kClips)) return 1;
    std::size_t kept = 0;
    const double fromDocumentMs = MedianMs([&] {
        for (const ChildChange& change : changes) kept += Keep(*engine::JsonConvert::FromValue<FirebaseManager::Video>(*change.value).value);
    });
    const double fromTextMs = MedianMs([&] {
        for (const ChildChange& change : changes)
            kept += Keep(*engine::JsonUtility::FromJson<FirebaseManager::Video>(change.rawJson).value);
    });
    std::printf("catalogue_%d_event_parse: %.2f ms\n", kClips, parseMs);
    std::printf("catalogue_%d_event_parse_and_child_events: %.2f ms\n", kClips, diffMs);
    std::printf("catalogue_%d_records_read_from_documents: %.2f ms\n", kClips, fromDocumentMs);
    std::printf("catalogue_%d_records_read_from_text: %.2f ms\n", kClips, fromTextMs);
    return kept == 0;
}
