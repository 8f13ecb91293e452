/*
 * Fills a running server with starter content through an administrator's session, and adds single
 * clips the same way. Files are copied straight into the data folder, while records, tallies and
 * configuration go through the session. Seed runs AddClip for each clip, then publishes the promo
 * videos, the two tables that link to them, the ad files and the configuration. Nothing is rolled
 * back on failure: an exception leaves the earlier steps in place.
 */
#include "backend/SampleContent.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "backend/Rules.h"
#include "engine/core/Mp4Check.h"

namespace snortlock::backend {

namespace fs = std::filesystem;

namespace {

// One row for both the promotion and the version table; `key` names the record in each and also
// the game's folder under promos/.
struct Game {
    const char* key;
    const char* title;
    const char* identifier;
    const char* minVersion;
};

// The first is this game: the promotion never shows it, the update check reads its minimum.
constexpr Game kGames[] = {
    {"snortlock", "Snortlock", SampleContent::kGameIdentifier, "1.0.0.1"},
    {"skyrun", "Sky Run", "com.brackenlowgames.skyrun", "2.3.0.40"},
    {"tidepool", "Tide Pool Panic", "com.brackenlowgames.tidepool", "1.4.2.12"},
};

std::string StorePage(const std::string& identifier) {
    return "https://play.google.com/store/apps/details?id=" + identifier;
}

// Copies into the data folder's files/ through a temporary name, so a reader never sees half.
std::string Publish(AdminSession& session, const fs::path& source, const fs::path& relative) {
    if (!fs::is_regular_file(source)) throw std::runtime_error("missing file: " + source.string());
    fs::path target = session.Folder().FilesDir() / relative;
    fs::create_directories(target.parent_path());
    fs::path temporary = target;
    // The temporary file sits beside its target, so the rename stays within one folder and
    // replaces an older file in one step. A ".part" left by an interrupted copy is overwritten.
    temporary += ".part";
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing);
    fs::rename(temporary, target);
    // generic_string writes '/' between the parts on every platform, as a URL needs.
    return session.BaseUrl() + "/files/" + relative.generic_string();
}

std::vector<fs::path> Clips(const fs::path& folder) {
    std::vector<fs::path> clips;
    // A missing folder gives an empty list, which Seed then reports as missing sample clips.
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".mp4") clips.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes each run add the clips in the same
    // one.
    std::sort(clips.begin(), clips.end());
    return clips;
}

}  // namespace

std::string SampleContent::CataloguePath(const std::string& category) {
    return std::string(Rules::kContent) + "/database/en-US/" + category + "/videos";
}

Json SampleContent::ClipRecord(const std::string& key, const std::string& url, const std::string& title) {
    return {{"uniqueKey", key}, {"url", url}, {"title", title}};
}

bool SampleContent::IsSafeKey(const std::string& key) {
    // Keys become parts of file paths, URLs and database paths, so '/' and '.' are refused and a
    // key can't add a path step. The character is taken as unsigned because std::isalnum is
    // undefined for negative values.
    return !key.empty() && key.size() <= 128 && std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

Json SampleContent::AddClip(AdminSession& session, const std::string& category, const std::string& key,
                            const fs::path& file) {
    // Both keys are checked before anything is copied or sent.
    if (!IsSafeKey(category) || !IsSafeKey(key))
        throw std::invalid_argument("category and clip keys may hold only letters, digits, '-' and '_'");
    // Players' games would download it and fail to play it, again and again.
    if (fs::is_regular_file(file))
        if (std::string why = engine::Mp4Check::File(file.string()); !why.empty())
            throw std::invalid_argument(file.string() + " is not a whole MP4 file (" + why + "); nothing was added");
    // The file goes in before its record, so a player who reads the record finds the clip already
    // there.
    std::string url = Publish(session, file, fs::path("clips") / category / (key + ".mp4"));
    Json record = ClipRecord(key, url, file.stem().string());
    session.Put(CataloguePath(category) + "/" + key, record);
    // A clip starts with an empty tally; an existing tally is kept (if-match on the empty state).
    std::string tally = AdminSession::DatabaseAddress("votes/" + category + "/" + key);
    try {
        session.Send("PUT", tally + "?print=silent", Json{{"laughers", 0}, {"notLaughers", 0}}.dump(),
                     {{"if-match", "null_etag"}});
    } catch (const std::runtime_error&) {
        // The failure alone doesn't tell a refused precondition from a real error, so the tally is
        // read back. If one exists, the refusal was expected and the votes stay; if there is still
        // none, the original exception goes on to the caller.
        if (session.Get("votes/" + category + "/" + key).is_null()) throw;
    }
    return record;
}

void SampleContent::Seed(AdminSession& session, const fs::path& media) {
    auto regular = Clips(media / "clips" / "regular");
    auto specials = Clips(media / "clips" / "special");
    if (regular.size() < 8 || specials.size() < 2)
        throw std::runtime_error("sample clips missing in " + media.string() +
                                 " (make them with scripts/assets/sample-content.sh)");
    // A clip's key is its file name without the extension, so a name with a space makes AddClip
    // throw and ends the seeding there.
    for (const auto& clip : regular) AddClip(session, kCategoryVideos, clip.stem().string(), clip);
    for (const auto& clip : specials) AddClip(session, kCategorySpecials, clip.stem().string(), clip);

    Json promotion = Json::object();
    Json versions = Json::object();
    for (const Game& game : kGames) {
        Json videos = Json::array();
        for (const char* video : {"v1", "v2"}) {
            // The same relative path serves for source and target: promos/skyrun/v1.mp4 under
            // `media` lands at files/promos/skyrun/v1.mp4.
            fs::path relative = fs::path("promos") / game.key / (std::string(video) + ".mp4");
            videos.push_back({{"uniqueKey", video}, {"url", Publish(session, media / relative, relative)}});
        }
        std::string page = StorePage(game.identifier);
        promotion[game.key] = {{"title", game.title}, {"identifierAndroid", game.identifier}, {"urlAndroid", page},
                               {"identifierIOS", game.identifier}, {"urlIOS", page}, {"videos", videos}};
        versions[game.key] = {{"title", game.title},         {"identifierAndroid", game.identifier},
                              {"minAndroidVersion", game.minVersion}, {"urlAndroid", page},
                              {"identifierIOS", game.identifier},     {"minVersionIOS", game.minVersion},
                              {"urlIOS", page}};
    }
    // The tables are sent after the loop, once every promo file they link to is in place.
    session.Put(std::string(Rules::kContent) + "/crossPromotion/en-US", promotion);
    session.Put(std::string(Rules::kContent) + "/gameVersion/en-US", versions);

    for (const char* creative : {"interstitial.png", "interstitial.mp4", "rewarded.mp4", "banner.png"})
        Publish(session, media / "ads" / creative, fs::path("ads") / creative);

    // Numbers are written as strings because the configuration endpoint refuses other types. The
    // two category values must match the categories the clips were added under above.
    Json entries = {{"category_specials", kCategorySpecials}, {"category_videos", kCategoryVideos},
                    {"loading_period", "30"},                 {"sequence_ad", "7,2,3,5,3"},
                    {"sequence_rate", "13,17,19,23,29"},      {"cache_queue_size", "3"}};
    session.Send("PUT", "/admin/config", Json{{"entries", entries}}.dump());
}

}  // namespace snortlock::backend
