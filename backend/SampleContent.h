#pragma once
#include <filesystem>
#include <string>

#include "backend/AdminSession.h"

namespace snortlock::backend {

// The content the game expects: the two default categories of clips, their empty tallies, the
// promotion and game-version tables, the remote configuration and the house-ad creatives.
class SampleContent {
public:
    static constexpr const char* kCategorySpecials = "1718827733215";
    static constexpr const char* kCategoryVideos = "1709378831993";
    static constexpr const char* kGameIdentifier = "com.brackenlowgames.snortlock";

    static std::string CataloguePath(const std::string& category);

    // `media`: the folder made by scripts/assets/sample-content.sh.
    static void Seed(AdminSession& session, const std::filesystem::path& media);
    // Copies `file` into files/clips/<category>/<key>.mp4 and publishes its record (and an empty
    // tally when the clip has none). Returns the record.
    static Json AddClip(AdminSession& session, const std::string& category, const std::string& key,
                        const std::filesystem::path& file);
    // A clip's catalogue record.
    static Json ClipRecord(const std::string& key, const std::string& url, const std::string& title);
    // Keys used in file names: letters, digits, '-' and '_' only.
    static bool IsSafeKey(const std::string& key);
};

}  // namespace snortlock::backend
