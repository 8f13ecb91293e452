#pragma once
#include <map>
#include <string>
#include <vector>

#include "backend/studio/StudioFigures.h"
#include "backend/studio/TallyHistory.h"

namespace snortlock::backend {

// The HTML of the studio's pages, rendered by the server: every text that came from a player,
// a title or a form is escaped here, and every form carries the session's CSRF token.
class StudioPages {
public:
    struct Frame {
        std::string user;
        std::string csrf;
        std::string notice;  // a line shown above the page ("" for none)
        bool refused = false;  // the notice says why something was refused
    };

    static std::string Login(const std::string& loginToken, const std::string& problem);
    static std::string Overview(const Frame& frame, const StudioFigures::Overview& overview);
    // The part of the overview that live updates replace.
    static std::string OverviewFigures(const StudioFigures::Overview& overview);

    struct ClipQuery {
        std::string sort = "verdicts";  // title, key, laughers, straight, rate, verdicts
        bool ascending = false;
        std::string filter;    // part of a title or key
        std::string category;  // "" for all
        int page = 1;
        static constexpr int kPageSize = 50;
    };
    // `clips` already filtered and sorted; the page is cut here.
    static std::string Clips(const Frame& frame, const std::vector<StudioFigures::Clip>& clips, const ClipQuery& query,
                             const std::vector<std::string>& categories);
    // `fileUrl`: where this page's origin serves the clip.
    // `history`: the tally per hour, oldest first.
    static std::string Clip(const Frame& frame, const StudioFigures::Clip& clip, const std::string& fileUrl,
                            const std::vector<TallyHistory::Sample>& history);
    static std::string Analytics(const Frame& frame, const StudioFigures::Analytics& analytics);

    struct SettingsData {
        std::map<std::string, std::string> config;  // the published template
        std::vector<std::string> pushes;            // messages sent, newest first, as JSON text
        std::map<std::string, std::string> adOutcomes;  // unit ("" every unit) -> outcome
        std::vector<std::string> closed;
        std::vector<std::string> categories;
        std::string minVersion;
    };
    static std::string Settings(const Frame& frame, const SettingsData& data);

private:
    static std::string Layout(const Frame& frame, const std::string& title, const std::string& active,
                              const std::string& body, const std::string& script = {});
};

}  // namespace snortlock::backend
