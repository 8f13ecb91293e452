#pragma once
#include <string>

namespace nettest {

// The default category keys and the catalogue path the game mirrors.
inline const std::string kSpecials = "1718827733215";
inline const std::string kDefaultVideos = "1709378831993";

inline std::string Catalogue(const std::string& category) {
    return "flamelink/environments/production/content/database/en-US/" + category + "/videos";
}

}  // namespace nettest
