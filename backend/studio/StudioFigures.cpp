#include "backend/studio/StudioFigures.h"

#include <chrono>
#include <set>

#include "backend/Rules.h"
#include "backend/UtcTime.h"
#include "backend/studio/Html.h"

namespace snortlock::backend {

namespace {

const DbPath& Catalogue() {
    static const DbPath path = *DbPath::Parse(std::string(Rules::kContent) + "/database/en-US");
    return path;
}

int64_t Count(const Json& record, const char* field) {
    const Json* value = record.is_object() && record.contains(field) ? &record.at(field) : nullptr;
    return value && value->is_number_integer() ? value->get<int64_t>() : 0;
}

std::string Text(const Json& record, const char* field) {
    return record.is_object() && record.contains(field) && record.at(field).is_string() ? record.at(field).get<std::string>() : "";
}

std::string DayOf(const Store::AnalyticsEvent& event) { return event.time.substr(0, 10); }

double ShowDelay(const Store::AnalyticsEvent& event) {
    const Json& delay = event.params.is_object() && event.params.contains("show_delay") ? event.params.at("show_delay") : Json();
    return delay.is_number() ? delay.get<double>() : -1;
}

std::string Param(const Store::AnalyticsEvent& event, const char* name) { return Text(event.params, name); }

}  // namespace

std::vector<std::string> StudioFigures::LastDays(int count) {
    std::vector<std::string> days;
    auto now = std::chrono::system_clock::now();
    for (int i = count - 1; i >= 0; --i) days.push_back(UtcTime::Format(now - std::chrono::hours(24 * i)).substr(0, 10));
    return days;
}

std::vector<StudioFigures::Clip> StudioFigures::Clips(const Database& database) {
    Json catalogue = database.Read(Catalogue()).value;
    Json votes = database.Read(*DbPath::Parse("votes")).value;
    std::vector<Clip> clips;
    if (!catalogue.is_object()) return clips;
    for (const auto& [category, node] : catalogue.items()) {
        if (!node.is_object() || !node.contains("videos") || !node.at("videos").is_object()) continue;
        const Json* tallies = votes.is_object() && votes.contains(category) ? &votes.at(category) : nullptr;
        for (const auto& [key, record] : node.at("videos").items()) {
            Clip clip{category, key, Text(record, "title"), Text(record, "url")};
            if (tallies && tallies->is_object() && tallies->contains(key)) {
                clip.laughers = Count(tallies->at(key), "laughers");
                clip.straight = Count(tallies->at(key), "notLaughers");
            }
            clips.push_back(std::move(clip));
        }
    }
    return clips;
}

StudioFigures::Overview StudioFigures::Summarize(const Database& database, const std::vector<Store::AnalyticsEvent>& events) {
    Overview overview;
    overview.streams = database.StreamCount();
    Json votes = database.Read(*DbPath::Parse("votes")).value;
    if (votes.is_object())
        for (const auto& [category, tallies] : votes.items())
            if (tallies.is_object())
                for (const auto& [key, tally] : tallies.items()) {
                    overview.laughers += Count(tally, "laughers");
                    overview.straight += Count(tally, "notLaughers");
                }
    auto days = LastDays(14);
    const std::string& today = days.back();
    const std::string& weekStart = days[days.size() - 7];
    std::map<std::string, int64_t> perDay;
    std::set<std::string> playersToday, playersWeek;
    for (const auto& event : events) {
        if (event.name == "custom_time") {
            double delay = ShowDelay(event);
            if (delay >= 0) {
                overview.delays++;
                if (delay > 3) overview.slowDelays++;
            }
        }
        if (event.name != "custom_prank") continue;
        std::string day = DayOf(event);
        perDay[day]++;
        if (day >= weekStart) {
            overview.verdictsWeek++;
            playersWeek.insert(event.user);
        }
        if (day == today) {
            overview.verdictsToday++;
            playersToday.insert(event.user);
        }
    }
    overview.playersToday = static_cast<int64_t>(playersToday.size());
    overview.playersWeek = static_cast<int64_t>(playersWeek.size());
    for (const auto& day : days) overview.verdictsPerDay.push_back({day.substr(5), double(perDay[day])});
    return overview;
}

StudioFigures::Analytics StudioFigures::Analyze(const std::vector<Store::AnalyticsEvent>& events) {
    Analytics analytics;
    analytics.days = LastDays(14);
    std::map<std::string, std::map<std::string, int64_t>> counts;
    // Half-second bins up to 5 s, then one bin for the slower ones.
    constexpr int kBins = 11;
    std::vector<int64_t> bins(kBins, 0);
    std::map<std::string, int64_t> cadence;
    for (const auto& event : events) {
        counts[event.name][DayOf(event)]++;
        if (event.name == "custom_time") {
            double delay = ShowDelay(event);
            if (delay >= 0) bins[std::min(kBins - 1, static_cast<int>(delay / 0.5))]++;
        } else if (event.name == "custom_monetization") {
            cadence[Param(event, "type") == "interstitial" ? "interstitials shown" : "more games opened"]++;
        } else if (event.name == "custom_rate_share") {
            cadence["rate prompt answered: " + Param(event, "action")]++;
        } else if (event.name == "custom_share") {
            cadence["clips shared"]++;
        } else if (event.name == "custom_update") {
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
    for (const char* outcome : {"interstitials shown", "rate prompt answered: rate", "rate prompt answered: share",
                                "clips shared", "updates forced", "update pressed", "promotions clicked", "more games opened"})
        analytics.cadence.emplace_back(outcome, cadence[outcome]);
    return analytics;
}

}  // namespace snortlock::backend
