#pragma once
#include <optional>
#include <string>

namespace engine {

// The assets folder that scene files and asset references are relative to.
class Assets {
public:
    static void SetRoot(std::string root);
    static const std::string& Root();
    // Joins a relative path under the root; nullopt for an absolute path or one with "..".
    static std::optional<std::string> Resolve(const std::string& relative);
};

}  // namespace engine
