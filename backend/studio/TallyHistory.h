#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/Database.h"
#include "backend/Store.h"

namespace snortlock::backend {

class EventQueue;

// The tallies over time, for the clip pages: the server follows its own tally stream and keeps,
// per clip and hour (UTC), the tally as it stood at the hour's last change. Changes are gathered
// and written once a second in one transaction, so a busy clip costs one write a second, not
// one per verdict. Every process of a scale-out writes the same samples.
class TallyHistory {
public:
    static constexpr size_t kHoursKept = 24 * 90;

    // Follows `database`'s tallies as far as `rules` let the admin read them; keeps the history in `store`.
    TallyHistory(Database& database, Store& store, const Database::ReadCheck& rules);
    ~TallyHistory();
    TallyHistory(const TallyHistory&) = delete;
    TallyHistory& operator=(const TallyHistory&) = delete;

    struct Sample {
        std::string hour;  // "2027-01-02T07"
        int64_t laughers = 0;
        int64_t straight = 0;
    };
    // Oldest first.
    std::vector<Sample> Of(const std::string& category, const std::string& key);

private:
    void Follow();
    // The clips an event of the tally stream changed, as "category/key".
    void Note(const std::string& event);
    void Flush(const std::set<std::string>& clips);

    Database& database_;
    Store& store_;
    std::shared_ptr<EventQueue> queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool arrived_ = false;
    std::set<std::string> changed_;
    std::thread thread_;
};

}  // namespace snortlock::backend
