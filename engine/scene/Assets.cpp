/*
 * Keeps one process-wide assets root and joins relative paths to it by text alone, without looking
 * at the disk.
 */
#include "engine/scene/Assets.h"

#include <filesystem>

namespace engine {
namespace {
std::string& root() {
    static std::string r = "assets";
    return r;
}
}  // namespace

void Assets::SetRoot(std::string r) { root() = std::move(r); }
const std::string& Assets::Root() { return root(); }

std::optional<std::string> Assets::Resolve(const std::string& relative) {
    std::filesystem::path p(relative);
    if (relative.empty() || p.is_absolute()) return std::nullopt;
    // Whole path components are compared, so "a..b" passes and "a/../b" is refused.
    for (const auto& part : p)
        if (part == "..") return std::nullopt;
    return (std::filesystem::path(root()) / p).lexically_normal().string();
}

}  // namespace engine
