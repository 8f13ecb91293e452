/*
 * Serves the server's own ads and records what is reported about them. An ad request picks a
 * creative by format, lets a stored outcome override the default answer and, on a fill, issues a
 * random id under which unit, format and consent are remembered. An event must name such an id,
 * and its recorded parameters come from that entry, not from the client. Admins change outcomes in
 * the store, where they are looked up again for each ad request. The issued ads are shared between
 * requests and guarded by one mutex.
 */
#include "backend/HouseAds.h"

#include <algorithm>
#include <filesystem>

#include "backend/Crypto.h"
#include "backend/Http.h"
#include "backend/UtcTime.h"
#include "engine/core/Utf8.h"

namespace snortlock::backend {

namespace {

// Values are in millionths of the currency: 12000 is 0.012 USD.
struct Creative {
    const char* file;  // under files/
    const char* type;
    int width;
    int height;
    int closeDelay;
    int64_t valueMicros;
};

constexpr Creative kInterstitialImage{"ads/interstitial.png", "image", 360, 640, 3, 12000};
constexpr Creative kInterstitialVideo{"ads/interstitial.mp4", "video", 360, 640, 5, 15000};
constexpr Creative kRewardedVideo{"ads/rewarded.mp4", "video", 360, 640, 5, 25000};
constexpr Creative kBanner{"ads/banner.png", "image", 320, 50, 0, 1500};
// Named by no file: a player asked to play it fails.
constexpr Creative kBroken{"ads/broken-creative.mp4", "video", 360, 640, 3, 0};

constexpr const char* kOutcomeSetting = "house_ads_outcome";
constexpr std::size_t kMaxUnitLength = 100;

// An empty unit gives the key for all units, "house_ads_outcome"; unit u1 gives
// "house_ads_outcome:u1". The colon keeps the first out of a search for the second kind.
std::string OutcomeKey(const std::string& unit) { return unit.empty() ? kOutcomeSetting : std::string(kOutcomeSetting) + ":" + unit; }

}  // namespace

void HouseAds::Register(HttpRouter& server) {
    server.Get("/v1/ads", [this](const HttpRequest& req, HttpResponse& res) { Serve(req, res); });
    server.Post("/v1/ads/events", [this](const HttpRequest& req, HttpResponse& res) { Record(req, res); });
    server.Put("/admin/ads/outcome", [this](const HttpRequest& req, HttpResponse& res) { SetOutcome(req, res); });
}

void HouseAds::Serve(const HttpRequest& req, HttpResponse& res) {
    std::string unit = req.Param("unit");
    std::string format = req.HasParam("format") ? req.Param("format") : "interstitial";
    // The unit is kept with the ad's events: text, as they must be.
    if (unit.empty() || unit.size() > kMaxUnitLength || !engine::Utf8::IsValid(unit))
        return Http::Error(res, 400, "unit is required (up to 100 characters of UTF-8)");
    const Creative* creative = nullptr;
    // The interstitial counter is shared by all units and moves on even when the request ends
    // without a fill.
    if (format == "rewarded") creative = &kRewardedVideo;
    else if (format == "banner") creative = &kBanner;
    else if (format == "interstitial")
        // Image and video by turns, so a placement (whose keyword never changes) sees both kinds.
        creative = interstitialsServed_.fetch_add(1) % 2 ? &kInterstitialVideo : &kInterstitialImage;
    else return Http::Error(res, 400, "format must be interstitial, rewarded or banner");

    bool fills = unit.starts_with(kSamplePublisher) || Http::IsTrue(req, "testDevice");
    // A stored outcome beats the default both ways: "no-fill" holds back an ad from a test device,
    // and "fill" gives one to a unit that would get none.
    std::string outcome = OutcomeOf(unit).value_or(fills ? "fill" : "no-fill");
    if (outcome == "error") return Http::Error(res, 503, "The ad network is unavailable");
    if (outcome == "broken") creative = &kBroken;

    std::error_code error;
    // The broken creative skips the file check, or it would turn into a no-fill and the player
    // would never get to fail on it.
    bool present = creative == &kBroken || std::filesystem::is_regular_file(context_.Folder().FilesDir() / creative->file, error);
    if (outcome == "no-fill" || !present) return Http::SendJson(res, 200, Json{{"fill", false}});
    // Issue runs only on this path, so an answer without an ad uses up no id.
    Http::SendJson(res, 200,
                   Json{{"fill", true},
                        {"creative",
                         {{"type", creative->type},
                          {"url", context_.BaseUrl() + "/files/" + creative->file},
                          {"width", creative->width},
                          {"height", creative->height}}},
                        {"closeDelay", creative->closeDelay},
                        {"valueMicros", creative->valueMicros},
                        {"currency", "USD"},
                        {"adId", Issue(unit, format, Http::IsTrue(req, "consent"))}});
}

std::string HouseAds::Issue(const std::string& unit, const std::string& format, bool consent) {
    std::string id = Crypto::RandomToken(12);
    std::lock_guard lock(mutex_);
    issued_[id] = Issued{unit, format, consent};
    issueOrder_.push_back(id);
    // Each call adds one id and drops at most the oldest, so map and queue stay in step and within
    // kMaxIssued. Events for a dropped ad get "unknown ad".
    if (issueOrder_.size() > kMaxIssued) {
        issued_.erase(issueOrder_.front());
        issueOrder_.pop_front();
    }
    return id;
}

// An impression counts once per ad; every click counts.
void HouseAds::Record(const HttpRequest& req, HttpResponse& res) {
    auto body = Http::ParseBody(req);
    // The object check comes first because looking up a key in another kind of JSON value would
    // throw.
    if (!body || !body->is_object() || !(*body)["adId"].is_string() || !(*body)["event"].is_string())
        return Http::Error(res, 400, "expected {\"adId\": string, \"event\": \"impression\" or \"click\"}");
    std::string event = (*body)["event"];
    if (event != "impression" && event != "click") return Http::Error(res, 400, "event must be impression or click");
    // Clicks have no once-per-ad limit, so they are rationed by peer. This comes before the id
    // lookup, so clicks on unknown ads use up the allowance too.
    if (event == "click")
        if (int wait = clicks_.Take(req.peer)) return Http::TooMany(res, wait);
    Store::AnalyticsEvent recorded;
    {
        // Checking and setting `impressed` under one lock lets just one of two simultaneous
        // impressions count. The fields are copied here as well, since Issue may erase the entry
        // once the lock is free.
        std::lock_guard lock(mutex_);
        auto it = issued_.find((*body)["adId"].get<std::string>());
        if (it == issued_.end()) return Http::Error(res, 404, "unknown ad");
        if (event == "impression") {
            if (it->second.impressed) return Http::SendJson(res, 200, Json{{"recorded", false}});
            it->second.impressed = true;
        }
        recorded.name = "ad_" + event;
        recorded.params = {{"adId", it->first}, {"unit", it->second.unit}, {"format", it->second.format},
                           {"consent", it->second.consent ? 1 : 0}};
    }
    recorded.user = "house_ads";
    recorded.time = UtcTime::Now();
    // Runs after the lock is released, so a slow store doesn't hold up the issuing of ads.
    context_.GetStore().InsertEvents({recorded});
    Http::SendJson(res, 200, Json{{"recorded", true}});
}

void HouseAds::SetOutcome(const HttpRequest& req, HttpResponse& res) {
    if (!context_.RequireAdmin(req, res)) return;
    auto body = Http::ParseBody(req);
    // A missing unit reads as null and, like null, means all units.
    if (!body || !body->is_object() || !(*body)["outcome"].is_string() ||
        !((*body)["unit"].is_string() || (*body)["unit"].is_null()))
        return Http::Error(res, 400, "expected {\"unit\": string or null, \"outcome\": string}");
    std::string unit = (*body)["unit"].is_string() ? (*body)["unit"].get<std::string>() : "";
    if (std::string problem = SetOutcome(unit, (*body)["outcome"]); !problem.empty()) return Http::Error(res, 400, problem);
    res.status = 204;
}

std::string HouseAds::SetOutcome(const std::string& unit, const std::string& outcome) {
    // "default" is accepted besides the listed outcomes but is not stored as a word; it clears the
    // setting.
    bool known = outcome == "default" || std::find(std::begin(kOutcomes), std::end(kOutcomes), outcome) != std::end(kOutcomes);
    if (!known) return "outcome must be fill, no-fill, error, broken or default";
    if (unit.size() > kMaxUnitLength) return "unit is too long";
    Store& store = context_.GetStore();
    // Every unit back to its default means the units set one by one too.
    if (unit.empty() && outcome == "default")
        for (const auto& [key, value] : store.SettingsWithPrefix(OutcomeKey("") + ":"))
            if (!value.empty()) store.SetSetting(key, "");
    // An empty value counts as not set: OutcomeOf and Outcomes both skip it. Any other outcome for
    // all units leaves the units' own settings in place, and those still win.
    store.SetSetting(OutcomeKey(unit), outcome == "default" ? "" : outcome);
    return {};
}

std::map<std::string, std::string> HouseAds::Outcomes() {
    std::map<std::string, std::string> set;
    const std::string prefix = OutcomeKey("") + ":";
    for (const auto& [key, value] : context_.GetStore().SettingsWithPrefix(prefix))
        if (!value.empty()) set[key.substr(prefix.size())] = value;
    // The setting for all units has no colon in its key, so the prefix search misses it; it is
    // listed under the empty name.
    if (auto every = context_.GetStore().GetSetting(OutcomeKey("")); every && !every->empty()) set[""] = *every;
    return set;
}

std::optional<std::string> HouseAds::OutcomeOf(const std::string& unit) {
    // The unit's own setting goes first. With u1 cleared and "error" set for all units, u1 gets
    // "error"; with neither set, the caller picks the default.
    for (const std::string& key : {OutcomeKey(unit), OutcomeKey("")}) {
        auto value = context_.GetStore().GetSetting(key);
        if (value && !value->empty()) return value;
    }
    return std::nullopt;
}

}  // namespace snortlock::backend
