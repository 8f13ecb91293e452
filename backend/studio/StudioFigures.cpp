/*
 * Turns the JSON tree and the analytics events into plain structs that the page renderer can
 * print. Clips and Summarize read the tree inside Database::Inspect callbacks and copy what they
 * need into their results. Summarize and Analyze then walk the events once, grouping them by UTC
 * day, and LastDays supplies the day list for both, so a day without events still gets a bar. The
 * helpers at the top answer nullptr, 0, "" or -1 for absent or wrongly typed JSON, so one bad
 * record does not stop a page.
 */
#include "backend/studio/StudioFigures.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "backend/Rules.h"
#include "backend/UtcTime.h"
#include "backend/studio/Html.h"

namespace snortlock::backend {

namespace {

// The node at `path` ("a/b/c") below `root`, or nullptr.
const Json* Below(const Json& root, const std::string& path) {
    // Walks one path segment per turn. An empty path returns the root itself, and a missing key or
    // a non-object on the way ends the walk with nullptr. The pointer refers into the tree, so it
    // is used only while the Inspect callback runs.
    const Json* node = &root;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string key = path.substr(start, end - start);
        if (!node->is_object() || !node->contains(key)) return nullptr;
        node = &node->at(key);
        start = end + 1;
    }
    return node;
}

// Only integer JSON numbers count: a fraction, a string or a missing field gives 0.
int64_t Count(const Json& record, const char* field) {
    const Json* value = record.is_object() && record.contains(field) ? &record.at(field) : nullptr;
    return value && value->is_number_integer() ? value->get<int64_t>() : 0;
}

std::string Text(const Json& record, const char* field) {
    return record.is_object() && record.contains(field) && record.at(field).is_string() ? record.at(field).get<std::string>() : "";
}

// The first ten characters are the YYYY-MM-DD part, the same form LastDays produces, so the two
// compare as plain text.
std::string DayOf(const Store::AnalyticsEvent& event) { return event.time.substr(0, 10); }

// A result of -1 means no numeric delay was sent; callers test for >= 0 before counting it.
double ShowDelay(const Store::AnalyticsEvent& event) {
    const Json& delay = event.params.is_object() && event.params.contains("show_delay") ? event.params.at("show_delay") : Json();
    return delay.is_number() ? delay.get<double>() : -1;
}

std::string Param(const Store::AnalyticsEvent& event, const char* name) { return Text(event.params, name); }

}  // namespace

std::vector<std::string> StudioFigures::LastDays(int count) {
    std::vector<std::string> days;
    auto now = std::chrono::system_clock::now();
    // Counts down from the oldest day, so today is the last element. UTC has no clock changes, so
    // steps of 24 hours never skip or repeat a date.
    for (int i = count - 1; i >= 0; --i) days.push_back(UtcTime::Format(now - std::chrono::hours(24 * i)).substr(0, 10));
    return days;
}

std::vector<StudioFigures::Clip> StudioFigures::Clips(const Database& database) {
    std::vector<Clip> clips;
    // One look at the whole tree, so the catalogue and the tallies are of the same moment.
    database.Inspect(*DbPath::Parse(""), [&clips](const Json& root) {
        const Json* catalogue = Below(root, std::string(Rules::kContent) + "/database/en-US");
        const Json* votes = Below(root, "votes");
        if (!catalogue || !catalogue->is_object()) return;
        for (const auto& [category, node] : catalogue->items()) {
            const Json* records = Below(node, "videos");
            if (!records || !records->is_object()) continue;
            // Tallies mirror the catalogue as votes/category/key. A clip nobody has judged has no
            // tally and keeps the zeros it was built with.
            const Json* tallies = votes ? Below(*votes, category) : nullptr;
            for (const auto& [key, record] : records->items()) {
                Clip clip{category, key, Text(record, "title"), Text(record, "url")};
                if (const Json* tally = tallies && tallies->is_object() && tallies->contains(key) ? &tallies->at(key) : nullptr) {
                    clip.laughers = Count(*tally, "laughers");
                    clip.straight = Count(*tally, "notLaughers");
                }
                clips.push_back(std::move(clip));
            }
        }
    });
    return clips;
}

StudioFigures::Overview StudioFigures::Summarize(const Database& database, const std::vector<Store::AnalyticsEvent>& events) {
    Overview overview;
    overview.streams = database.StreamCount();
    // Sums every tally under votes without consulting the catalogue, so tallies of clips no longer
    // listed there count too.
    database.Inspect(*DbPath::Parse("votes"), [&overview](const Json& votes) {
        if (!votes.is_object()) return;
        for (const auto& [category, tallies] : votes.items())
            if (tallies.is_object())
                for (const auto& [key, tally] : tallies.items()) {
                    overview.laughers += Count(tally, "laughers");
                    overview.straight += Count(tally, "notLaughers");
                }
    });
    auto days = LastDays(14);
    const std::string& today = days.back();
    // Of 14 days this is index 7, six days before today, so the week is seven days with today
    // included.
    const std::string& weekStart = days[days.size() - 7];
    std::map<std::string, int64_t> perDay;
    std::set<std::string> playersToday, playersWeek;
    for (const auto& event : events) {
        if (event.name == "custom_time") {
            double delay = ShowDelay(event);
            if (delay >= 0) {
                overview.delays++;
                // Strictly over 3: a delay of exactly 3 s counts in delays but not in slowDelays.
                if (delay > 3) overview.slowDelays++;
            }
        }
        if (event.name != "custom_prank") continue;
        std::string day = DayOf(event);
        perDay[day]++;
        // Text comparison is enough here because YYYY-MM-DD sorts in date order.
        if (day >= weekStart) {
            overview.verdictsWeek++;
            // A set keeps each user once, however many verdicts they gave.
            playersWeek.insert(event.user);
        }
        if (day == today) {
            overview.verdictsToday++;
            playersToday.insert(event.user);
        }
    }
    overview.playersToday = static_cast<int64_t>(playersToday.size());
    overview.playersWeek = static_cast<int64_t>(playersWeek.size());
    // Indexing the map yields 0 for a day without verdicts. The label drops the year, leaving
    // MM-DD.
    for (const auto& day : days) overview.verdictsPerDay.push_back({day.substr(5), double(perDay[day])});
    return overview;
}

StudioFigures::Analytics StudioFigures::Analyze(const std::vector<Store::AnalyticsEvent>& events) {
    Analytics analytics;
    analytics.days = LastDays(14);
    // Event name, then day, then count. Only the per-name bars are limited to the listed days; the
    // histogram and the cadence cover every event passed in.
    std::map<std::string, std::map<std::string, int64_t>> counts;
    // Half-second bins up to 5 s, then one bin for the slower ones.
    constexpr int kBins = 11;
    std::vector<int64_t> bins(kBins, 0);
    std::map<std::string, int64_t> cadence;
    for (const auto& event : events) {
        counts[event.name][DayOf(event)]++;
        if (event.name == "custom_time") {
            double delay = ShowDelay(event);
            // Truncation picks the bin: 1.7 s gives 3, the bin from 1.5 to 2, while 12 s gives 24
            // and is capped to the last bin, 10.
            if (delay >= 0) bins[std::min(kBins - 1, static_cast<int>(delay / 0.5))]++;
        } else if (event.name == "custom_monetization") {
            cadence[Param(event, "type") == "interstitial" ? "interstitials shown" : "more games opened"]++;
        } else if (event.name == "custom_rate_share") {
            cadence["rate prompt answered: " + Param(event, "action")]++;
        } else if (event.name == "custom_share") {
            cadence["clips shared"]++;
        } else if (event.name == "custom_update") {
            // The presence of "action" decides, not its value.
            cadence[event.params.contains("action") ? "update pressed" : "updates forced"]++;
        } else if (event.name == "custom_promotion") {
            cadence["promotions clicked"]++;
        }
    }
    for (const auto& [name, perDay] : counts)
        for (const auto& day : analytics.days) {
            auto it = perDay.find(day);
            analytics.perName[name].push_back({day.substr(5), it == perDay.end() ? 0.0 : double(it->second)});
        }
    for (int i = 0; i < kBins; ++i) {
        std::string label = i == kBins - 1 ? "5+" : Html::Number(i * 0.5) + "-" + Html::Number((i + 1) * 0.5);
        analytics.delayHistogram.push_back({label, double(bins[i])});
    }
    // This fixed list sets the row order and shows outcomes that never happened as 0. Its strings
    // must match the keys counted above exactly, or a row would stay at 0.
    for (const char* outcome : {"interstitials shown", "rate prompt answered: rate", "rate prompt answered: share",
                                "clips shared", "updates forced", "update pressed", "promotions clicked", "more games opened"})
        analytics.cadence.emplace_back(outcome, cadence[outcome]);
    return analytics;
}

}  // namespace snortlock::backend
