/*
 * Renders the studio's pages as complete HTML strings, using only the arguments and keeping no
 * state. Each signed-in page builds its body from the small helpers at the top and hands it to
 * Layout, which adds the head, navigation, notice and sign-out form; Login writes its own document
 * because there is no session yet. Text is escaped at the point where it enters the markup, so a
 * string that is already markup, such as a body or a form's fields, is inserted as it is and must
 * not be escaped twice. Forms that change something are posted with the hidden token from the
 * Frame.
 */
#include "backend/studio/StudioPages.h"

#include <algorithm>

#include "backend/ConfigRules.h"
#include "backend/HouseAds.h"
#include "backend/studio/Html.h"
#include "backend/studio/SvgChart.h"

namespace snortlock::backend {

namespace {

// Placed inline in each page, so no second request is needed for the style. The raw string ends at
// the first closing parenthesis followed by a double quote, so that pair must not occur in the
// CSS. Table cells do not wrap except in the first column, which may break anywhere; that keeps a
// long title from pushing the figures off a phone's screen.
constexpr const char* kStyle = R"(
*{box-sizing:border-box}body{margin:0;font:15px/1.4 system-ui,sans-serif;color:#1d2330;background:#f4f5f8}
header{background:#1d2330;color:#fff;padding:8px 12px;display:flex;flex-wrap:wrap;gap:8px 16px;align-items:center}
header b{font-size:17px}header nav{display:flex;flex-wrap:wrap;gap:4px 12px;flex:1}
header a{color:#cfd6e6;text-decoration:none}header a.on{color:#fff;border-bottom:2px solid #f5b83d}
header form{margin:0}main{padding:12px;max-width:1100px;margin:auto}
.cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(150px,1fr));gap:10px}
.card,section{background:#fff;border-radius:8px;padding:10px 12px;box-shadow:0 1px 2px #0002;margin-bottom:12px}
.card b{display:block;font-size:24px}.card span{color:#5a6275;font-size:13px}
.scroll{overflow-x:auto}table{border-collapse:collapse;width:100%}th,td{padding:5px 6px;border-bottom:1px solid #e3e6ee;text-align:left;white-space:nowrap}
td.n,th.n{text-align:right}th a{color:inherit}td:first-child{white-space:normal;overflow-wrap:anywhere;min-width:8em}
svg.chart{width:100%;max-width:720px;height:auto}svg rect{fill:#3d6fd8}svg .axis{stroke:#9aa3b5}
svg text{font-size:9px;fill:#39404f}svg .value{text-anchor:middle}svg .label{text-anchor:start}
form.row{display:flex;flex-wrap:wrap;gap:6px;align-items:end}label{display:flex;flex-direction:column;font-size:13px;gap:2px}
input,select,textarea,button{font:inherit;padding:5px 7px;border:1px solid #b9c0cf;border-radius:5px;max-width:100%}
button{background:#3d6fd8;color:#fff;border:0;cursor:pointer}header button{background:#39404f}
.notice{padding:8px 12px;border-radius:6px;background:#e2f3e6;margin-bottom:12px}.notice.refused{background:#fbe3e0}
.entry{padding:6px 0;border-bottom:1px solid #e3e6ee}.entry small{color:#5a6275}.entry form{margin-top:3px}
.pages{display:flex;gap:10px;margin-top:8px}video{width:100%;max-width:360px;background:#000}
)";

std::string Hidden(const std::string& csrf) { return "<input type=\"hidden\" name=\"csrf\" value=\"" + Html::Escape(csrf) + "\">"; }

// Both arguments are plain text and are escaped here, so callers pass raw values.
std::string Card(const std::string& value, const std::string& label) {
    return "<div class=\"card\"><b>" + Html::Escape(value) + "</b><span>" + Html::Escape(label) + "</span></div>";
}

// The action and the fields go in unescaped: fields is finished markup, and whoever builds it has
// to escape the values inside. With upload set, the form is sent as multipart, without which a
// browser would send only the file's name and not its contents.
std::string Form(const StudioPages::Frame& frame, const std::string& action, const std::string& fields, const std::string& button,
                 bool upload = false) {
    return "<form class=\"row\" method=\"post\" action=\"" + action + "\"" +
           (upload ? " enctype=\"multipart/form-data\"" : "") + ">" + Hidden(frame.csrf) + fields + "<button>" +
           Html::Escape(button) + "</button></form>";
}

// The label and value are escaped, but name and extra are not, so those two should stay literals.
// Extra is placed directly after the closing quote of the value and therefore has to begin with a
// space.
std::string Input(const std::string& name, const std::string& label, const std::string& value = {},
                  const std::string& extra = {}) {
    return "<label>" + Html::Escape(label) + "<input name=\"" + name + "\" value=\"" + Html::Escape(value) + "\"" + extra +
           "></label>";
}

// The options have no value attribute, so the browser submits the text it shows. None is marked as
// selected, which makes the first one the default.
std::string Select(const std::string& name, const std::string& label, const std::vector<std::string>& options) {
    std::string html = "<label>" + Html::Escape(label) + "<select name=\"" + name + "\">";
    for (const auto& option : options) html += "<option>" + Html::Escape(option) + "</option>";
    return html + "</select></label>";
}

// Builds an address for use inside an href attribute, which is why the separators are written as
// &amp;. The filter and category are carried along so that sorting or paging stays within the same
// selection, while sort, direction and page come from the caller because those are what a link
// changes. The direction is written only when ascending.
std::string ClipsAddress(const StudioPages::ClipQuery& query, const std::string& sort, bool ascending, int page) {
    return "/studio/clips?sort=" + sort + (ascending ? "&amp;dir=asc" : "") + "&amp;q=" + Html::Escape(query.filter) +
           "&amp;category=" + Html::Escape(query.category) + "&amp;page=" + std::to_string(page);
}

}  // namespace

using Frame = StudioPages::Frame;

// The body and script are inserted as markup, while the title, user and notice are escaped here.
// The active argument has to equal one of the navigation names below for that link to be
// highlighted.
std::string StudioPages::Layout(const Frame& frame, const std::string& title, const std::string& active,
                                const std::string& body, const std::string& script) {
    std::string nav;
    // The first entry spells out std::pair so that the bare brace lists after it take the same
    // type.
    for (auto [address, name] : {std::pair{"/studio/", "Overview"}, {"/studio/clips", "Clips"},
                                 {"/studio/analytics", "Analytics"}, {"/studio/settings", "Settings"}})
        nav += std::string("<a href=\"") + address + "\"" + (name == active ? " class=\"on\"" : "") + ">" + name + "</a>";
    // An empty notice leaves out the whole paragraph; a refused one only adds a class that changes
    // its colour.
    std::string notice = frame.notice.empty() ? "" : "<p class=\"notice" + std::string(frame.refused ? " refused" : "") +
                                                         "\" role=\"status\">" + Html::Escape(frame.notice) + "</p>";
    // The script comes after the main element, so the elements it looks up already exist when it
    // runs. Signing out is a posted form and not a link, because it has to carry the token.
    return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width,initial-scale=1\"><title>" + Html::Escape(title) +
           " · Snortlock studio</title><style>" + kStyle + "</style></head><body><header><b>Snortlock studio</b><nav>" +
           nav + "</nav><form method=\"post\" action=\"/studio/logout\">" + Hidden(frame.csrf) + "<button>Sign out " +
           Html::Escape(frame.user) + "</button></form></header><main><h1>" + Html::Escape(title) + "</h1>" + notice +
           body + "</main>" + script + "</body></html>";
}

// Uses no Frame, so there is no navigation and no sign-out button. The login token travels in the
// same "csrf" field name as a session's token does on the other pages. An empty problem shows no
// notice.
std::string StudioPages::Login(const std::string& loginToken, const std::string& problem) {
    std::string notice = problem.empty() ? "" : "<p class=\"notice refused\" role=\"alert\">" + Html::Escape(problem) + "</p>";
    return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width,initial-scale=1\"><title>Sign in · Snortlock studio</title><style>" +
           std::string(kStyle) + "</style></head><body><main><section><h1>Snortlock studio</h1>" + notice +
           "<form method=\"post\" action=\"/studio/login\" class=\"row\"><input type=\"hidden\" name=\"csrf\" value=\"" +
           Html::Escape(loginToken) + "\">" + Input("name", "Name", "", " autocomplete=\"username\" required") +
           "<label>Password<input type=\"password\" name=\"password\" autocomplete=\"current-password\" required></label>"
           "<button>Sign in</button></form></section></main></body></html>";
}

// Returns a fragment without the surrounding div, because the page's script puts such a fragment
// inside that div on each refresh. The percentages are passed as part and whole: 30 laughs and 10
// straight faces go in as 30 and 40.
std::string StudioPages::OverviewFigures(const StudioFigures::Overview& o) {
    std::string cards = "<div class=\"cards\">" + Card(std::to_string(o.playersToday), "players today") +
                        Card(std::to_string(o.playersWeek), "players, last 7 days") +
                        Card(std::to_string(o.verdictsToday), "verdicts today") +
                        Card(std::to_string(o.verdictsWeek), "verdicts, last 7 days") +
                        Card(Html::Percent(double(o.laughers), double(o.laughers + o.straight)), "laugh rate, all tallies") +
                        Card(std::to_string(o.laughers + o.straight), "verdicts in the tallies") +
                        Card(std::to_string(o.streams), "streams open now") +
                        Card(Html::Percent(double(o.slowDelays), double(o.delays)), "show delays over 3 s") + "</div>";
    return cards + "<section><h2>Verdicts per day</h2>" + SvgChart::Bars("Verdicts per day", o.verdictsPerDay) + "</section>";
}

// In the script, busy marks a fetch under way, and a change arriving meanwhile only sets again, so
// ten changes during one fetch cause a single further fetch. The finally step runs after a network
// error too, so busy cannot stick. A response that is not ok leaves the old figures in place. The
// first event is skipped, as the page was just rendered with its figures.
std::string StudioPages::Overview(const Frame& frame, const StudioFigures::Overview& overview) {
    // Each change of a tally reaches the page through the server's own event stream of the
    // tallies; the figures are then fetched again (a burst of verdicts costs one fetch).
    const std::string script = R"(<script>
(function(){var box=document.getElementById('figures'),busy=false,again=false,first=true;
function refresh(){if(busy){again=true;return}busy=true;fetch('/studio/overview-figures',{credentials:'same-origin'})
.then(function(r){return r.ok?r.text():null}).then(function(t){if(t!==null){box.innerHTML=t;box.dataset.updated=Date.now()}})
.finally(function(){busy=false;if(again){again=false;refresh()}})}
var live=new EventSource('/studio/live');
function changed(){if(first){first=false;return}refresh()}
live.addEventListener('put',changed);live.addEventListener('patch',changed);})();
</script>)";
    // The div with the id stays outside the replaced content, so the script's reference to it
    // remains valid after each refresh.
    return Layout(frame, "Overview", "Overview", "<div id=\"figures\" aria-live=\"polite\">" + OverviewFigures(overview) + "</div>",
                  script);
}

std::string StudioPages::Clips(const Frame& frame, const std::vector<StudioFigures::Clip>& clips, const ClipQuery& query,
                               const std::vector<std::string>& categories) {
    // Division rounded up: 120 clips give (120 + 49) / 50 = 3 pages. An empty list would give 0
    // and is raised to 1, which also keeps the bounds of the clamp below in order.
    int pages = std::max<int>(1, (static_cast<int>(clips.size()) + ClipQuery::kPageSize - 1) / ClipQuery::kPageSize);
    // A page number out of range shows the nearest page: with 3 pages, 99 becomes 3 and -1 becomes
    // 1.
    int page = std::clamp(query.page, 1, pages);
    // A GET form, so the chosen filter ends up in the address and can be bookmarked or reloaded.
    // It changes nothing and carries no token.
    std::string filter = "<form class=\"row\" method=\"get\" action=\"/studio/clips\">" +
                         Input("q", "Title or key contains", query.filter) + "<label>Category<select name=\"category\">" +
                         "<option value=\"\">all</option>";
    for (const auto& category : categories)
        filter += "<option" + std::string(category == query.category ? " selected" : "") + ">" + Html::Escape(category) + "</option>";
    // The hidden field keeps the sort column when a new filter is applied; the direction and the
    // page number are not carried over.
    filter += "</select></label><input type=\"hidden\" name=\"sort\" value=\"" + Html::Escape(query.sort) +
              "\"><button>Filter</button></form>";
    // The row opened here is closed only when the table is put together in the final call.
    std::string head = "<tr>";
    // Title and figures first, so a phone shows them without scrolling sideways.
    for (auto [sort, name, numeric] : {std::tuple{"title", "Title", false}, {"verdicts", "Verdicts", true},
                                       {"rate", "Laugh rate", true}, {"laughers", "Laughed", true},
                                       {"straight", "Straight faces", true}, {"key", "Key", false},
                                       {"category", "Category", false}}) {
        // Clicking the current column reverses its direction. Another column starts with the more
        // useful end: numeric ones descending, text ones ascending.
        bool current = query.sort == sort;
        std::string arrow = current ? (query.ascending ? " ▲" : " ▼") : "";
        // A new order always leads back to page 1, since the old page number would point at
        // unrelated clips.
        head += std::string("<th") + (numeric ? " class=\"n\"" : "") + "><a href=\"" +
                ClipsAddress(query, sort, current ? !query.ascending : !numeric, 1) + "\">" + name + arrow + "</a></th>";
    }
    std::string rows;
    // Page 2 starts at index 50 and ends before 100, or earlier when the list runs out.
    size_t first = static_cast<size_t>(page - 1) * ClipQuery::kPageSize;
    for (size_t i = first; i < clips.size() && i < first + ClipQuery::kPageSize; ++i) {
        const auto& clip = clips[i];
        std::string address = "/studio/clips/" + Html::Escape(clip.category) + "/" + Html::Escape(clip.key);
        // A clip without a title is shown by its key, so the link always has something to click
        // when the key is not empty.
        rows += "<tr><td><a href=\"" + address + "\">" + Html::Escape(clip.title.empty() ? clip.key : clip.title) +
                "</a></td><td class=\"n\">" + std::to_string(clip.Verdicts()) + "</td><td class=\"n\">" +
                Html::Percent(double(clip.laughers), double(clip.Verdicts())) + "</td><td class=\"n\">" +
                std::to_string(clip.laughers) + "</td><td class=\"n\">" + std::to_string(clip.straight) + "</td><td>" +
                Html::Escape(clip.key) + "</td><td>" + Html::Escape(clip.category) + "</td></tr>";
    }
    std::string nav = "<div class=\"pages\">";
    // The links appear only where there is a page to go to, so a single page shows just the count.
    if (page > 1) nav += "<a href=\"" + ClipsAddress(query, query.sort, query.ascending, page - 1) + "\">← previous</a>";
    nav += "<span>page " + std::to_string(page) + " of " + std::to_string(pages) + " · " + std::to_string(clips.size()) +
           " clips</span>";
    if (page < pages) nav += "<a href=\"" + ClipsAddress(query, query.sort, query.ascending, page + 1) + "\">next →</a>";
    nav += "</div>";
    return Layout(frame, "Clips", "Clips",
                  "<section>" + filter + "</section><section class=\"scroll\"><table>" + head + "</tr>" + rows + "</table>" +
                      nav + "</section>");
}

// The video is muted because browsers commonly block autoplay with sound, and playsinline keeps
// phones from switching to full screen.
std::string StudioPages::Clip(const Frame& frame, const StudioFigures::Clip& clip, const std::string& fileUrl,
                              const std::vector<TallyHistory::Sample>& history) {
    std::string body = "<section><video controls autoplay muted playsinline src=\"" + Html::Escape(fileUrl) +
                       "\"></video><p>Category " + Html::Escape(clip.category) + " · key " + Html::Escape(clip.key) +
                       "</p></section><section><h2>Tally</h2>" +
                       SvgChart::Bars("Tally", {{"laughed", double(clip.laughers)}, {"straight face", double(clip.straight)}}, 140) +
                       "<p>Laugh rate " + Html::Percent(double(clip.laughers), double(clip.Verdicts())) + " of " +
                       std::to_string(clip.Verdicts()) + " verdicts.</p></section>";
    body += "<section><h2>Tally over time</h2>";
    // With no samples this sentence is all the section shows; the table started below is then
    // dropped.
    if (history.empty()) body += "<p>No verdict since the server started keeping the history.</p>";
    std::vector<SvgChart::Bar> verdicts;
    std::string table = "<div class=\"scroll\"><table id=\"history\"><tr><th>Hour (UTC)</th><th class=\"n\">Laughed</th>"
                        "<th class=\"n\">Straight faces</th><th class=\"n\">Laugh rate</th></tr>";
    // Keeps the newest 48 samples: with 60 the loop starts at 12. The size is tested first because
    // the subtraction is unsigned and would wrap around for a shorter history.
    size_t first = history.size() > 48 ? history.size() - 48 : 0;
    for (size_t i = first; i < history.size(); ++i) {
        const auto& sample = history[i];
        // The label is cut by position: five characters from index 5 for month and day, then
        // everything from index 11 for the hour, giving the form "MM-DD HHh". An hour string
        // shorter than 11 characters would make substr throw.
        verdicts.push_back({sample.hour.substr(5, 5) + " " + sample.hour.substr(11) + "h", double(sample.laughers + sample.straight)});
        table += "<tr><td>" + Html::Escape(sample.hour) + ":00</td><td class=\"n\">" + std::to_string(sample.laughers) +
                 "</td><td class=\"n\">" + std::to_string(sample.straight) + "</td><td class=\"n\">" +
                 Html::Percent(double(sample.laughers), double(sample.laughers + sample.straight)) + "</td></tr>";
    }
    // The table's closing tags are added only here, so the chart and the table appear together or
    // not at all.
    if (!history.empty()) body += SvgChart::Bars("Verdicts by the end of each hour", verdicts, 140) + table + "</table></div>";
    body += "</section>";
    // Clips is passed as the active name, so that link stays highlighted on the page of a single
    // clip.
    return Layout(frame, clip.title.empty() ? clip.key : clip.title, "Clips", body);
}

// The order of the cadence rows is the one StudioFigures::Analyze set, while the event names come
// out alphabetically because they are the keys of a map.
std::string StudioPages::Analytics(const Frame& frame, const StudioFigures::Analytics& analytics) {
    std::string body = "<section><h2>Show delay (\"custom_time\", seconds)</h2>" +
                       SvgChart::Bars("Show delays in seconds", analytics.delayHistogram) + "</section>";
    body += "<section><h2>Cadence outcomes</h2><table>";
    for (const auto& [outcome, count] : analytics.cadence)
        body += "<tr><td>" + Html::Escape(outcome) + "</td><td class=\"n\">" + std::to_string(count) + "</td></tr>";
    body += "</table></section><section><h2>Events per name per day</h2>";
    // The chart loop below does nothing for an empty map, so this sentence keeps the section from
    // being blank.
    if (analytics.perName.empty()) body += "<p>No events yet.</p>";
    for (const auto& [name, bars] : analytics.perName)
        body += "<h3>" + Html::Escape(name) + "</h3>" + SvgChart::Bars(name + " per day", bars, 120);
    return Layout(frame, "Analytics", "Analytics", body + "</section>");
}

std::string StudioPages::Settings(const Frame& frame, const SettingsData& data) {
    std::string config = "<section><h2>Remote configuration</h2><p>Known keys are checked; a refused value leaves the "
                         "published one in place. An emptied value falls back to the game's built-in one.</p>";
    // A copy, because the known keys that are not published yet are added to it for display.
    auto published = data.config;
    // Adds only missing keys, so a published value is never replaced by the empty one. Every known
    // key thus gets a row that can be filled in.
    for (const auto& key : ConfigRules::Known()) published.try_emplace(key.name, "");
    for (const auto& [key, value] : published) {
        auto known = std::find_if(ConfigRules::Known().begin(), ConfigRules::Known().end(),
                                  [&](const ConfigRules::Key& k) { return key == k.name; });
        // A key outside the known list can still be edited and is labelled as free text; a known
        // one shows its rule and the built-in value that applies when it is emptied.
        std::string rule = known == ConfigRules::Known().end() ? "free text" : std::string(known->rule) + "; built in: " + known->fallback;
        // One form per key, so saving submits that key alone. The name is already printed beside
        // the field, so it is repeated only as an aria-label for screen readers.
        config += "<div class=\"entry\"><b>" + Html::Escape(key) + "</b> <small>" + Html::Escape(rule) + "</small>" +
                  Form(frame, "/studio/settings/config",
                       "<input type=\"hidden\" name=\"key\" value=\"" + Html::Escape(key) + "\">" +
                           "<input name=\"value\" aria-label=\"" + Html::Escape(key) + "\" value=\"" + Html::Escape(value) + "\">",
                       "Save") + "</div>";
    }
    // Posts to the same address as the rows above, but with the key typed in instead of hidden.
    config += "<div class=\"entry\"><b>Another key</b>" +
              Form(frame, "/studio/settings/config", Input("key", "Key") + Input("value", "Value"), "Add") + "</div></section>";

    std::string push = "<section><h2>Push messages</h2>" +
                       Form(frame, "/studio/settings/push", Input("title", "Title") + Input("body", "Body"), "Send to every device") +
                       "<div class=\"scroll\"><table><tr><th>Sent</th></tr>";
    for (const auto& message : data.pushes) push += "<tr><td>" + Html::Escape(message) + "</td></tr>";
    push += "</table></div></section>";

    // The last argument of the form makes it multipart, which the file field needs.
    std::string clip = "<section><h2>Add a clip</h2><p>The file must be a whole MP4.</p>" +
                       Form(frame, "/studio/settings/clip",
                            Select("category", "Category", data.categories) + Input("key", "Key (letters, digits, - and _)") +
                                Input("title", "Title") +
                                "<label>MP4 file<input type=\"file\" name=\"file\" accept=\"video/mp4\" required></label>",
                            "Upload", true) + "</section>";

    std::string categories = "<section><h2>Categories</h2><table>";
    for (const auto& category : data.categories) {
        // The closed list holds full paths of the "videos" nodes, so the same path is built here,
        // leading slash included. For a category "cats" it ends in /en-US/cats/videos; a path
        // differing in any character would show the category as open.
        std::string location = "/" + std::string("flamelink/environments/production/content/database/en-US/") + category + "/videos";
        bool closed = std::find(data.closed.begin(), data.closed.end(), location) != data.closed.end();
        // The hidden action is the opposite of the current state: an open category sends "close"
        // and a closed one sends "open".
        categories += "<tr><td>" + Html::Escape(category) + (closed ? " (closed)" : " (open)") + "</td><td>" +
                      Form(frame, "/studio/settings/category",
                           "<input type=\"hidden\" name=\"category\" value=\"" + Html::Escape(category) +
                               "\"><input type=\"hidden\" name=\"action\" value=\"" + (closed ? "open" : "close") + "\">",
                           closed ? "Open" : "Close") + "</td></tr>";
    }
    categories += "</table></section>";

    // "default" goes first and is therefore what the list preselects, ahead of the outcomes
    // HouseAds defines.
    std::vector<std::string> outcomes = {"default"};
    for (const char* outcome : HouseAds::kOutcomes) outcomes.push_back(outcome);
    std::string ads = "<section><h2>House-ad outcome</h2><table>";
    // An empty unit name is the entry for every unit, and is spelled out so the row is not blank.
    for (const auto& [unit, outcome] : data.adOutcomes)
        ads += "<tr><td>" + Html::Escape(unit.empty() ? "every unit" : unit) + "</td><td>" + Html::Escape(outcome) + "</td></tr>";
    ads += "</table>" + Form(frame, "/studio/settings/ads", Input("unit", "Unit (empty: every unit)") + Select("outcome", "Outcome", outcomes), "Set") +
           "</section>";

    // The field is filled with the current minimum, so publishing without an edit sends the same
    // version again.
    std::string version = "<section><h2>Game-version minimum</h2>" +
                          Form(frame, "/studio/settings/version", Input("minimum", "Lowest version that may play", data.minVersion),
                               "Publish") + "</section>";
    return Layout(frame, "Settings", "Settings", config + push + clip + categories + ads + version);
}

}  // namespace snortlock::backend
