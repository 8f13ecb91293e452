#pragma once
#include <string>
#include <vector>

namespace snortlock::backend {

// The type and range of each remote configuration key the game reads. A value the game would
// misread (a loading period of "abc" is read as 0) is refused with the reason; keys the game
// does not know are free text.
class ConfigRules {
public:
    struct Key {
        const char* name;
        const char* rule;  // said to whoever sets it: the type and range
        const char* fallback;  // the game's built-in value
    };
    static const std::vector<Key>& Known();

    // Why `value` cannot be published under `key`, or "" when it can.
    static std::string Problem(const std::string& key, const std::string& value);
};

}  // namespace snortlock::backend
