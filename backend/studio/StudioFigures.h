#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "backend/Database.h"
#include "backend/Store.h"
#include "backend/studio/SvgChart.h"

namespace snortlock::backend {

// The figures the studio's page shows, read from the tree (catalogue and tallies) and the
// analytics events; nothing here writes.
class StudioFigures {
public:
    struct Clip {
        std::string category;
        std::string key;
        std::string title;
        std::string url;
        int64_t laughers = 0;
        int64_t straight = 0;  // did not laugh
        int64_t Verdicts() const { return laughers + straight; }
        double LaughRate() const { return Verdicts() ? double(laughers) / double(Verdicts()) : 0; }
    };
    // Every clip of every category of the catalogue, with its tally.
    static std::vector<Clip> Clips(const Database& database);

    struct Overview {
        int64_t playersToday = 0, playersWeek = 0, verdictsToday = 0, verdictsWeek = 0;
        int64_t laughers = 0, straight = 0;  // over every tally
        size_t streams = 0;
        int64_t delays = 0, slowDelays = 0;  // show delays, and those over 3 s
        std::vector<SvgChart::Bar> verdictsPerDay;  // the last 14 days
    };
    static Overview Summarize(const Database& database, const std::vector<Store::AnalyticsEvent>& events);

    struct Analytics {
        std::vector<std::string> days;  // the last 14, oldest first
        std::map<std::string, std::vector<SvgChart::Bar>> perName;  // per day
        std::vector<SvgChart::Bar> delayHistogram;  // "custom_time" show_delay, in seconds
        std::vector<std::pair<std::string, int64_t>> cadence;  // outcome, count
    };
    static Analytics Analyze(const std::vector<Store::AnalyticsEvent>& events);

    // "YYYY-MM-DD" of the last `count` days (UTC), oldest first.
    static std::vector<std::string> LastDays(int count);
};

}  // namespace snortlock::backend
