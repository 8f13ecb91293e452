/*
 * A background thread drains the queue subscribed to "votes" about once a second, reduces its
 * events to a set of changed clips and writes one sample per clip to the store. Events say only
 * which clips changed; the figures are read from the database when the set is flushed. Readers go
 * straight to the store and need neither the thread nor its lock. The mutex guards the flags and
 * the set shared with the queue's callback and the destructor.
 */
#include "backend/studio/TallyHistory.h"

#include <chrono>
#include <map>

#include "backend/EventQueue.h"
#include "backend/UtcTime.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

constexpr const char* kPrefix = "tally_history:";

// A deleted tally, a missing field or a value that is not an integer counts as 0, so a sample
// always has two integers.
int64_t Count(const Json& tally, const char* field) {
    return tally.is_object() && tally.contains(field) && tally.at(field).is_number_integer() ? tally.at(field).get<int64_t>() : 0;
}

}  // namespace

TallyHistory::TallyHistory(Database& database, Store& store, const Database::ReadCheck& rules)
    : database_(database), store_(store) {
    queue_ = database_.Subscribe(*DbPath::Parse("votes"), Auth{Auth::Kind::Admin, {}, 0}, rules);
    // Without a subscription no thread starts, and the destructor checks for both; stored history
    // can still be read.
    if (!queue_) return;
    queue_->Watch([this] {
        std::lock_guard lock(mutex_);
        arrived_ = true;
        wake_.notify_all();
    });
    thread_ = std::thread([this] { Follow(); });
}

// The thread must be joined before the queue is unsubscribed, since Follow may be inside Take
// until then. Setting the flag under the lock keeps the wake-up from falling between the thread's
// test and its wait.
TallyHistory::~TallyHistory() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    if (queue_) database_.Unsubscribe(queue_);
}

void TallyHistory::Follow() {
    std::vector<std::shared_ptr<const std::string>> events;
    std::vector<EventQueue::Delivered> delivered;
    bool first = true;  // the tallies as they stood at the start: no change
    while (true) {
        std::set<std::string> clips;
        {
            std::unique_lock lock(mutex_);
            // The predicate looks at stopping_ alone, so an arriving event does not cut the second
            // short; that is what gathers a burst into one flush.
            wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; });
            if (stopping_) return;
            arrived_ = false;
        }
        events.clear();
        delivered.clear();
        auto next = queue_->Take(events, delivered);
        for (const auto& event : events) {
            if (!first) Note(*event);
            first = false;
        }
        {
            std::lock_guard lock(mutex_);
            // Taking the whole set under the lock leaves changed_ empty for the next round and
            // lets Flush do its store work unlocked.
            clips.swap(changed_);
        }
        if (!clips.empty()) Flush(clips);
        // Tested after the flush, so the changes that came with the end of the stream are still
        // written.
        if (next == EventQueue::Next::Ended) return;
    }
}

// Takes mutex_ itself, so the caller must not hold it. Events other than put and patch, and data
// that does not parse, are ignored.
void TallyHistory::Note(const std::string& event) {
    size_t data = event.find("\ndata: ");
    if (!event.starts_with("event: put") && !event.starts_with("event: patch")) return;
    if (data == std::string::npos) return;
    Json change = Json::parse(event.substr(data + 7), nullptr, false);
    if (change.is_discarded() || !change.contains("path") || !change["path"].is_string()) return;
    // "/cat/key[/field]", or a whole category ("/cat") or more whose data names the clips.
    std::vector<std::string> keys;
    std::string path = change["path"];
    // "/cat/key/laughers" gives cat, key and laughers, of which the first two name the clip; "/"
    // gives no keys, so the data is searched two levels deep.
    for (size_t start = 1; start < path.size();) {
        size_t end = std::min(path.find('/', start), path.size());
        keys.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::lock_guard lock(mutex_);
    if (keys.size() >= 2) changed_.insert(keys[0] + "/" + keys[1]);
    else if (keys.size() == 1 && change["data"].is_object())
        for (const auto& [key, tally] : change["data"].items()) changed_.insert(keys[0] + "/" + key);
    else if (keys.empty() && change["data"].is_object())
        for (const auto& [category, tallies] : change["data"].items())
            if (tallies.is_object())
                for (const auto& [key, tally] : tallies.items()) changed_.insert(category + "/" + key);
}

// One read and one write of the store, whatever the number of clips.
void TallyHistory::Flush(const std::set<std::string>& clips) {
    // The first 13 characters end with the hour, as in "2027-01-02T07". Later flushes within the
    // hour replace the same entry, leaving its last state.
    const std::string hour = UtcTime::Now().substr(0, 13);
    std::vector<std::string> keys;
    for (const auto& clip : clips) keys.push_back(kPrefix + clip);
    try {
        std::map<std::string, std::string> stored;
        for (auto& [key, value] : store_.GetSettings(keys)) stored.emplace(std::move(key), std::move(value));
        Store::Settings samples;
        for (const auto& clip : clips) {
            Json tally;
            database_.Inspect(*DbPath::Parse("votes/" + clip), [&tally](const Json& stored) { tally = stored; });
            const std::string key = kPrefix + clip;
            auto found = stored.find(key);
            Json history = found != stored.end() ? Json::parse(found->second, nullptr, false) : Json::object();
            // Stored text that does not parse is replaced by a fresh history rather than failing
            // the batch.
            if (!history.is_object()) history = Json::object();
            history[hour] = Json::array({Count(tally, "laughers"), Count(tally, "notLaughers")});
            while (history.size() > kHoursKept) history.erase(history.begin());  // keys sort by time
            samples.emplace_back(key, history.dump());
        }
        store_.SetSettings(samples);
    } catch (const StoreError& error) {
        // The clips have already left changed_, so a failed batch is not repeated; a clip is
        // sampled again at its next change.
        engine::Log::Warning(std::string("Studio -> tally history not kept: ") + error.what());
    }
}

// A clip without history, or with text that is not an object, gives an empty list; malformed
// entries are passed over singly.
std::vector<TallyHistory::Sample> TallyHistory::Of(const std::string& category, const std::string& key) {
    std::vector<Sample> samples;
    auto stored = store_.GetSetting(kPrefix + category + "/" + key);
    Json history = stored ? Json::parse(*stored, nullptr, false) : Json();
    if (!history.is_object()) return samples;
    for (const auto& [hour, tally] : history.items())
        if (tally.is_array() && tally.size() == 2 && tally[0].is_number_integer() && tally[1].is_number_integer())
            samples.push_back({hour, tally[0].get<int64_t>(), tally[1].get<int64_t>()});
    return samples;
}

}  // namespace snortlock::backend
