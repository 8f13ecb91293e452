/*
 * Serves a small web console: it signs users in with cookies, shows figures drawn from the
 * database and the event log, and applies changes posted from forms. Register binds the addresses,
 * and the page handlers are wrapped by Page, which finds the session, checks a form's token and
 * only then calls the handler with a frame. The settings handlers check their input or leave that
 * to a service, make the change, and end in SettingsAfter, which reads the state afresh and shows
 * the result. Between these steps a problem travels as a string, and an empty one means success.
 */
#include "backend/studio/Studio.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "backend/ClosedLocationsEndpoint.h"
#include "backend/Crypto.h"
#include "backend/EventStreamResponse.h"
#include "backend/Http.h"
#include "backend/HouseAds.h"
#include "backend/PushMessaging.h"
#include "backend/RemoteConfig.h"
#include "backend/Rules.h"
#include "backend/SampleContent.h"
#include "engine/core/Utf8.h"
#include "backend/studio/MultipartForm.h"
#include "backend/studio/StudioFigures.h"
#include "engine/core/Mp4Check.h"
#include "engine/core/Log.h"

namespace snortlock::backend {

namespace fs = std::filesystem;

namespace {

// The two cookies serve different times: the login one carries the form token before a session
// exists, the session one identifies the session after sign-in.
constexpr const char* kSessionCookie = "studio_session";
constexpr const char* kLoginCookie = "studio_login";
const std::string kVersionPath = std::string(Rules::kContent) + "/gameVersion/en-US/snortlock/minAndroidVersion";
// Ends in a slash: callers append the category and "/videos", then "/" and the key for a single
// clip.
const std::string kCatalogue = std::string(Rules::kContent) + "/database/en-US/";

// Splits the header at each ';' and drops leading spaces, so "a=1; studio_session=x" gives "x" for
// studio_session. The first match wins, and an absent cookie gives "", which callers have to treat
// as not set.
std::string CookieOf(const HttpRequest& req, const std::string& name) {
    std::string cookies = req.Header("Cookie");
    size_t start = 0;
    while (start < cookies.size()) {
        size_t end = cookies.find(';', start);
        if (end == std::string::npos) end = cookies.size();
        std::string pair = cookies.substr(start, end - start);
        pair.erase(0, pair.find_first_not_of(' '));
        // Comparing with the '=' included keeps a longer name with the same start, such as
        // studio_session2, from matching.
        if (pair.starts_with(name + "=")) return pair.substr(name.size() + 1);
        start = end + 1;
    }
    return {};
}

void SendHtml(HttpResponse& res, int status, std::string html) {
    res.status = status;
    res.SetContent(std::move(html), "text/html; charset=utf-8");
    // The page is never framed, cached or allowed to run another origin's scripts.
    res.SetHeader("Content-Security-Policy", "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'unsafe-inline'; "
                                             "img-src 'self' data:; media-src 'self'; frame-ancestors 'none'");
    res.SetHeader("X-Frame-Options", "DENY");
    res.SetHeader("Cache-Control", "no-store");
}

// 303 makes the browser fetch the target with GET even after a POST, so a reload does not send the
// form again.
void Redirect(HttpResponse& res, const std::string& to) {
    res.status = 303;
    res.SetHeader("Location", to);
}

// Reads a leading number, so "3x" gives 3. Empty text, text that does not start with a number and
// a value too large for int give the fallback; zero and negative numbers pass through.
int ToInt(const std::string& text, int fallback) {
    try {
        return text.empty() ? fallback : std::stoi(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

// Works byte by byte, so in the default C locale only A to Z change and other UTF-8 letters stay
// as they are. The unsigned parameter matters because std::tolower is undefined for negative
// values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The order of the clips table for one column; each clip's sort key is made once.
void SortClips(std::vector<StudioFigures::Clip>& clips, const std::string& sort, bool ascending) {
    // Any other numeric column, "verdicts" included, sorts by the number of verdicts.
    auto number = [&](const StudioFigures::Clip& c) {
        if (sort == "laughers") return double(c.laughers);
        if (sort == "straight") return double(c.straight);
        if (sort == "rate") return c.LaughRate();
        return double(c.Verdicts());
    };
    // For a textual column every number is 0, so the text decides. For a numeric column the clip
    // key breaks ties: two clips with 5 laughers each are ordered by their keys.
    bool textual = sort == "title" || sort == "key" || sort == "category";
    struct Keyed {
        double number;
        std::string text;
        size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        const auto& c = clips[i];
        // Titles are lower-cased so that "apple" comes before "Zoo", and a clip without a title
        // takes its place by key. Category and key joined keep a category's clips together, in key
        // order.
        std::string text = sort == "title" ? Lower(c.title.empty() ? c.key : c.title) : sort == "category" ? c.category + "/" + c.key : c.key;
        keyed.push_back({textual ? 0.0 : number(c), std::move(text), i});
    }
    // Descending order swaps the two sides instead of negating the result: equal keys must compare
    // as false both ways, or std::sort has undefined behaviour.
    std::sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
        auto key = [](const Keyed& k) { return std::tie(k.number, k.text); };
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
    std::vector<StudioFigures::Clip> sorted;
    sorted.reserve(clips.size());
    for (const auto& k : keyed) sorted.push_back(std::move(clips[k.index]));
    clips = std::move(sorted);
}

// Lists the two configured categories even when they hold no clips, so they can be chosen before
// the first one arrives. A missing, empty or non-string configuration value falls back to the
// built-in name.
std::vector<std::string> Categories(const std::vector<StudioFigures::Clip>& clips, const Json& config) {
    std::vector<std::string> categories;
    for (const char* name : {"category_specials", "category_videos"}) {
        std::string configured = config.contains(name) && config.at(name).is_string() ? config.at(name).get<std::string>() : "";
        categories.push_back(configured.empty() ? (std::string(name) == "category_specials" ? SampleContent::kCategorySpecials
                                                                                           : SampleContent::kCategoryVideos)
                                                : configured);
    }
    for (const auto& clip : clips) categories.push_back(clip.category);
    // std::unique drops only neighbouring duplicates, so the sort has to come first: b, a, b
    // becomes a, b, b and then a, b.
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    return categories;
}

}  // namespace

// Holds the context and the services by reference, so they must outlive the studio.
Studio::Studio(ServerContext& context, Services services)
    : context_(context), services_(services), accounts_(context), sessions_(context.GetStore()), 
      history_(context.GetDatabase(), context.GetStore(), context.ReadRules()) {}

// The routes keep this object's address, so the studio must not move or go away while the router
// can call it. The flag given to Page is true for the POST routes, as these change something and
// need the form token; a new POST route needs it too. The sign-in routes stay outside Page because
// no session exists yet.
void Studio::Register(HttpRouter& server) {
    accounts_.Register(server);
    server.Get("/studio", [](const HttpRequest&, HttpResponse& res) { Redirect(res, "/studio/"); });
    server.Get("/studio/login", [this](const HttpRequest& req, HttpResponse& res) { SignInPage(req, res, "", 200); });
    server.Post("/studio/login", [this](const HttpRequest& req, HttpResponse& res) { SignIn(req, res); });
    server.Post("/studio/logout", Page(&Studio::SignOut, true));
    server.Get("/studio/", Page(&Studio::Overview, false));
    server.Get("/studio/overview-figures", Page(&Studio::OverviewFigures, false));
    server.Get("/studio/live", Page(&Studio::Live, false));
    server.Get("/studio/clips", Page(&Studio::Clips, false));
    server.Get("/studio/clips/{category}/{key}", Page(&Studio::Clip, false));
    server.Get("/studio/analytics", Page(&Studio::Analytics, false));
    server.Get("/studio/settings", Page(&Studio::Settings, false));
    server.Post("/studio/settings/config", Page(&Studio::SetConfig, true));
    server.Post("/studio/settings/push", Page(&Studio::SendPush, true));
    server.Post("/studio/settings/clip", Page(&Studio::UploadClip, true));
    server.Post("/studio/settings/category", Page(&Studio::SetCategory, true));
    server.Post("/studio/settings/ads", Page(&Studio::SetAdOutcome, true));
    server.Post("/studio/settings/version", Page(&Studio::SetMinVersion, true));
}

// Wraps a handler so that it runs only with a session and, for a form, with the matching token;
// the handlers make neither check themselves. The frame is new for each request, and a handler may
// put a notice in it before the page is built.
HttpRouter::Handler Studio::Page(Handler handler, bool form) {
    return [this, handler, form](const HttpRequest& req, HttpResponse& res) {
        auto session = sessions_.Find(CookieOf(req, kSessionCookie));
        if (!session) return Redirect(res, "/studio/login");
        StudioPages::Frame frame{session->user, session->csrf};
        if (form) {
            // A multipart form carries its token among its parts.
            auto multipart = MultipartForm::Parse(req.Header("Content-Type"), req.body);
            std::string token = multipart ? multipart->Field("csrf") : req.Param("csrf");
            if (!Crypto::ConstantTimeEquals(token, session->csrf)) {
                frame.notice = "The form's CSRF token is missing or wrong: nothing was changed. Reload the page and try again.";
                frame.refused = true;
                return SendHtml(res, 403, "<!doctype html><title>Refused</title><p>" + frame.notice + "</p>");
            }
        }
        (this->*handler)(req, res, frame);
    };
}

// Used both to set and to clear a cookie, since a browser replaces or removes one only when its
// name and path agree. The text starts with ';' and goes straight after the value.
std::string Studio::CookieAttributes(const HttpRequest& req) const {
    // Behind a proxy that ends TLS the request arrives as plain http, so the forwarded header
    // counts as well as the base address. Secure is left out for plain http, where browsers may
    // refuse the cookie and the sign-in would not last.
    bool https = req.Header("X-Forwarded-Proto") == "https" || context_.BaseUrl().starts_with("https://");
    return std::string("; Path=/studio; HttpOnly; SameSite=Strict") + (https ? "; Secure" : "");
}

void Studio::SignInPage(const HttpRequest& req, HttpResponse& res, const std::string& problem, int status) {
    // Until a session exists, the sign-in form's token is a cookie of its own (double submit).
    std::string token = CookieOf(req, kLoginCookie);
    // A token that is already there is kept, so sign-in forms open in several tabs all stay valid.
    // A new one goes into the cookie and the form alike, which is what SignIn compares.
    if (token.empty() || token.size() > 100) {
        token = Crypto::RandomToken(32);
        res.headers.emplace("Set-Cookie", std::string(kLoginCookie) + "=" + token + CookieAttributes(req));
    }
    SendHtml(res, status, StudioPages::Login(token, problem));
}

// Checks in order of cost: form token, name length, throttle, and last the password, which can
// take a slow hash. Each failure shows the form again with its own status and text.
void Studio::SignIn(const HttpRequest& req, HttpResponse& res) {
    std::string expected = CookieOf(req, kLoginCookie);
    // An empty cookie has to be refused separately: with neither cookie nor field, two empty
    // strings would compare as equal.
    if (expected.empty() || !Crypto::ConstantTimeEquals(req.Param("csrf"), expected))
        return SignInPage(req, res, "The form's CSRF token is missing or wrong. Try again.", 403);
    std::string name = req.Param("name");
    if (name.empty() || name.size() > 100) return SignInPage(req, res, "Wrong name or password.", 401);
    // While a name has to wait, even the right password is not tried.
    if (int64_t wait = throttle_.Wait(name); wait > 0) {
        res.SetHeader("Retry-After", std::to_string(wait));
        return SignInPage(req, res, "Too many wrong passwords for " + name + ": try again in " + std::to_string(wait) + " s.", 429);
    }
    // Unknown names count as failures too and get the same answer as a wrong password, so the
    // reply does not tell which accounts exist.
    if (!accounts_.Verify(name, req.Param("password"))) {
        throttle_.Failed(name);
        // The name is the sender's text: nothing in it may break the log's lines.
        std::string shown = name;
        // Turns "bob\nx" into "bob?x". Without the cast, bytes from 0x80 up would be negative
        // where char is signed and become '?', spoiling UTF-8 names.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        engine::Log::Warning("Studio -> a sign-in as " + shown + " failed");
        return SignInPage(req, res, "Wrong name or password.", 401);
    }
    throttle_.Succeeded(name);
    std::string token = sessions_.Start(name);
    res.headers.emplace("Set-Cookie", std::string(kSessionCookie) + "=" + token + CookieAttributes(req) + "; Max-Age=" +
                                          std::to_string(StudioSessions::kLifetimeSeconds));
    Redirect(res, "/studio/");
}

void Studio::SignOut(const HttpRequest& req, HttpResponse& res, StudioPages::Frame&) {
    // The session is ended on the server first, so a copy of the cookie stops working as well. The
    // empty value with Max-Age=0 then makes the browser drop its own.
    sessions_.End(CookieOf(req, kSessionCookie));
    res.headers.emplace("Set-Cookie", std::string(kSessionCookie) + "=" + CookieAttributes(req) + "; Max-Age=0");
    Redirect(res, "/studio/login");
}

// Serves both the full overview and its figures alone, so the two count alike. The subtraction is
// capped because the count is unsigned: 5 streams show as 4, and 0 stays 0 instead of wrapping
// round.
StudioFigures::Overview Studio::Summary() {
    auto overview = StudioFigures::Summarize(context_.GetDatabase(), context_.GetStore().Events());
    // Not the tally history's own stream: the players' and pages' streams.
    overview.streams -= std::min<size_t>(overview.streams, 1);
    return overview;
}

void Studio::Overview(const HttpRequest&, HttpResponse& res, StudioPages::Frame& frame) {
    SendHtml(res, 200, StudioPages::Overview(frame, Summary()));
}

void Studio::OverviewFigures(const HttpRequest&, HttpResponse& res, StudioPages::Frame&) {
    SendHtml(res, 200, StudioPages::OverviewFigures(Summary()));
}

void Studio::Live(const HttpRequest&, HttpResponse& res, StudioPages::Frame&) {
    // The tallies' own event stream, read as the admin: a verdict anywhere is one event here.
    Database& database = context_.GetDatabase();
    auto queue = database.Subscribe(*DbPath::Parse("votes"), Auth{Auth::Kind::Admin, {}, 0}, context_.ReadRules());
    if (!queue) return Http::Error(res, 403, Rules::kPermissionDenied);
    // The callback takes the queue off the database again; without it the subscription would
    // outlast the stream. It refers to the database, which therefore has to outlive the stream.
    EventStreamResponse::Start(res, queue, context_.Options().keepAliveSeconds, 0,
                               [&database, queue] { database.Unsubscribe(queue); });
    // A stream opened while the server is stopping is ended at once instead of being left to wait
    // for events.
    if (context_.Stopping()) queue->End();
}

// Reads all clips on each request, then filters and sorts them in memory; the page number travels
// on inside the query.
void Studio::Clips(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame) {
    StudioPages::ClipQuery query;
    static const std::vector<std::string> sorts = {"category", "title", "key", "laughers", "straight", "rate", "verdicts"};
    // An unknown column leaves the query's default in place, and any direction other than "asc"
    // means descending.
    if (std::find(sorts.begin(), sorts.end(), req.Param("sort")) != sorts.end()) query.sort = req.Param("sort");
    query.ascending = req.Param("dir") == "asc";
    query.filter = req.Param("q");
    query.category = req.Param("category");
    query.page = ToInt(req.Param("page"), 1);
    auto clips = StudioFigures::Clips(context_.GetDatabase());
    // Taken before the filter, so the list of categories stays complete while one of them is
    // selected.
    auto categories = Categories(clips, services_.config.Current());
    std::string needle = Lower(query.filter);
    // A clip stays when it passes both tests: the category must match exactly, while the search
    // text may stand anywhere in the title or the key, in either case. An empty test lets every
    // clip pass.
    std::erase_if(clips, [&](const StudioFigures::Clip& c) {
        if (!query.category.empty() && c.category != query.category) return true;
        return !needle.empty() && Lower(c.title).find(needle) == std::string::npos && Lower(c.key).find(needle) == std::string::npos;
    });
    SortClips(clips, query.sort, query.ascending);
    SendHtml(res, 200, StudioPages::Clips(frame, clips, query, categories));
}

// Walks the whole list and compares both parts of the address, since the same key may occur in two
// categories.
void Studio::Clip(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame) {
    for (const auto& clip : StudioFigures::Clips(context_.GetDatabase())) {
        if (clip.category != req.matches[1] || clip.key != req.matches[2]) continue;
        // The record holds the address players use; the page plays it from its own origin.
        size_t files = clip.url.find("/files/");
        // A url ending in /files/clips/a/b.mp4 is cut down to that path; one without "/files/" is
        // passed on whole.
        return SendHtml(res, 200, StudioPages::Clip(frame, clip, files == std::string::npos ? clip.url : clip.url.substr(files),
                                                    history_.Of(clip.category, clip.key)));
    }
    SendHtml(res, 404, "<!doctype html><title>No such clip</title><p>No such clip. <a href=\"/studio/clips\">Clips</a></p>");
}

void Studio::Analytics(const HttpRequest&, HttpResponse& res, StudioPages::Frame& frame) {
    SendHtml(res, 200, StudioPages::Analytics(frame, StudioFigures::Analyze(context_.GetStore().Events())));
}

void Studio::Settings(const HttpRequest&, HttpResponse& res, StudioPages::Frame& frame) { SettingsAfter(res, frame, "", ""); }

// A problem wins over the success text, so callers may write that text before they know the
// outcome. The data is read here, after the change, so the page shows what is stored now.
void Studio::SettingsAfter(HttpResponse& res, StudioPages::Frame& frame, const std::string& done, const std::string& problem) {
    frame.notice = problem.empty() ? done : problem;
    frame.refused = !problem.empty();
    StudioPages::SettingsData data;
    Json config = services_.config.Current();
    for (const auto& [key, value] : config.items())
        if (value.is_string()) data.config[key] = value.get<std::string>();
    auto messages = context_.GetStore().MessagesAfter(0, "");
    // Walks back from the end and stops at 50: of 120 messages, the last 50 are listed, the very
    // last one first.
    for (auto it = messages.rbegin(); it != messages.rend() && data.pushes.size() < 50; ++it) data.pushes.push_back(it->body);
    data.adOutcomes = services_.ads.Outcomes();
    context_.ReloadClosed();  // another process may have changed them
    for (const auto& [text, location] : context_.Closed().Current()) data.closed.push_back(text);
    data.categories = Categories(StudioFigures::Clips(context_.GetDatabase()), config);
    Json minimum = context_.GetDatabase().Read(*DbPath::Parse(kVersionPath)).value;
    data.minVersion = minimum.is_string() ? minimum.get<std::string>() : "";
    SendHtml(res, problem.empty() ? 200 : 400, StudioPages::Settings(frame, data));
}

void Studio::SetConfig(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame) {
    std::string key = req.Param("key"), value = req.Param("value");
    // An emptied field removes the entry, so the game falls back to its built-in value.
    std::string problem = services_.config.Publish(Json{{key, value.empty() ? Json() : Json(value)}});
    SettingsAfter(res, frame, value.empty() ? key + " removed" : key + " is now " + value, problem);
}

// Empty fields are left out of the message, so a title or a body alone is enough, and an empty
// object means that both were missing.
void Studio::SendPush(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame) {
    Json message = Json::object();
    for (const char* field : {"title", "body"})
        if (!req.Param(field).empty()) message[field] = req.Param(field);
    if (message.empty()) return SettingsAfter(res, frame, "", "A push message needs a title or a body.");
    std::string id = services_.push.Send(message, "");
    SettingsAfter(res, frame, "Push message " + id + " sent to every device", "");
}

// Writes the bytes beside the target, checks them, renames the file and only then publishes its
// url. A failure before the rename leaves an existing clip of that key as it was.
void Studio::UploadClip(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame) {
    // Page has parsed this body for its token already, but hands on only the frame, so the parts
    // are read again here.
    auto form = MultipartForm::Parse(req.Header("Content-Type"), req.body);
    if (!form) return SettingsAfter(res, frame, "", "The upload was not a form with a file.");
    std::string category = form->Field("category"), key = form->Field("key"), title = form->Field("title");
    // Both keys become folder or file names and parts of a database path, so a slash or ".." has
    // to be refused before any path is built.
    if (!SampleContent::IsSafeKey(category) || !SampleContent::IsSafeKey(key))
        return SettingsAfter(res, frame, "", "Category and clip keys may hold only letters, digits, '-' and '_'.");
    // The limit counts bytes, so "é" takes 2 of the 200. The title goes into a JSON record, whose
    // text has to be UTF-8.
    if (title.size() > 200 || !engine::Utf8::IsValid(title)) return SettingsAfter(res, frame, "", "A title is at most 200 bytes of UTF-8.");
    fs::path target = context_.Folder().FilesDir() / "clips" / category / (key + ".mp4");
    fs::create_directories(target.parent_path());
    fs::path part = target;
    // += extends the file name itself, giving KEY.mp4.part in the same folder, so the later rename
    // stays within one file system.
    part += ".part";
    {
        // The inner block closes the file before it is checked and renamed. The flush brings out a
        // write error, such as a full disk, while it can still be reported.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        std::string bytes = form->Field("file");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            fs::remove(part);
            return SettingsAfter(res, frame, "", "The clip could not be stored.");
        }
    }
    // Players' games would download a broken clip and fail to play it, again and again.
    if (std::string why = engine::Mp4Check::File(part.string()); !why.empty()) {
        fs::remove(part);
        return SettingsAfter(res, frame, "", "Not a whole MP4 file (" + why + "); nothing was added.");
    }
    fs::rename(part, target);
    // Mirrors the file's place under the files folder; Clip searches for the same "/files/" to
    // make the address local.
    std::string url = context_.BaseUrl() + "/files/clips/" + category + "/" + key + ".mp4";
    // Comes after the rename, so the catalogue does not point to a new clip before its file is in
    // place.
    std::string problem = WriteAsAdmin(kCatalogue + category + "/videos/" + key,
                                       SampleContent::ClipRecord(key, url, title.empty() ? key : title));
    // A new clip starts with an empty tally; a clip replaced keeps its tally.
    if (problem.empty()) WriteAsAdmin("votes/" + category + "/" + key, Json{{"laughers", 0}, {"notLaughers", 0}}, "null_etag");
    SettingsAfter(res, frame, "Clip " + key + " added to category " + category, problem);
}

void Studio::SetCategory(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame) {
    std::string category = req.Param("category"), action = req.Param("action");
    auto location = DbPath::Parse(kCatalogue + category + "/videos");
    // The category is checked separately from the path, because one with a slash could still
    // parse, but as a different location. It need not exist yet: only its form is tested.
    if (!SampleContent::IsSafeKey(category) || !location || (action != "close" && action != "open"))
        return SettingsAfter(res, frame, "", "Expected a category and close or open.");
    // The flag is true for close and false for everything else, so the action must already be
    // known to be one of the two words.
    services_.closed.Apply({{*location, action == "close"}}, false);
    SettingsAfter(res, frame, "Category " + category + (action == "close" ? " closed" : " opened"), "");
}

// An empty unit stands for every unit. SetOutcome judges the outcome, and its text goes on as the
// problem.
void Studio::SetAdOutcome(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame) {
    std::string unit = req.Param("unit"), outcome = req.Param("outcome");
    std::string problem = services_.ads.SetOutcome(unit, outcome);
    SettingsAfter(res, frame, (unit.empty() ? std::string("Every unit") : unit) + " now answers " + outcome, problem);
}

void Studio::SetMinVersion(const HttpRequest& req, HttpResponse& res, StudioPages::Frame& frame) {
    std::string minimum = req.Param("minimum");
    static const std::regex version(R"(\d{1,9}(\.\d{1,9}){0,3})");
    if (!std::regex_match(minimum, version))
        return SettingsAfter(res, frame, "", "A version is 1 to 4 numbers joined by dots, such as 1.0.0.2 (not \"" + minimum + "\").");
    SettingsAfter(res, frame, "The game-version minimum is now " + minimum, WriteAsAdmin(kVersionPath, minimum));
}

// Turns an unparsable path, a refusal by the rules and a BadValue exception into text for
// SettingsAfter. Other outcomes return "", so a caller that passes ifMatch cannot tell from the
// result whether the write took place; only a completed write counts as a commit.
std::string Studio::WriteAsAdmin(const std::string& path, const Json& value, const std::optional<std::string>& ifMatch) {
    auto location = DbPath::Parse(path);
    if (!location) return "not a database path: " + path;
    Auth admin{Auth::Kind::Admin, {}, 0};
    auto allowed = [&admin](const Database::Entries& entries, const JsonTree& tree) { return Rules::CanWrite(admin, entries, tree); };
    try {
        auto outcome = context_.GetDatabase().Put(*location, value, ifMatch, allowed);
        if (outcome.status == Database::Status::Refused) return "the rules refused the write of " + path;
        if (outcome.status == Database::Status::Written) context_.GetMetrics().Commit();
    } catch (const BadValue& error) {
        return error.what();
    }
    return {};
}

}  // namespace snortlock::backend
