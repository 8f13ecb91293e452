/*
 * Turns the text of a path into a list of checked keys and does the arithmetic on such lists.
 * Parse is where keys are validated; Child, Join and the constructor take theirs as given.
 * Operations that yield a path return a new one and leave their operands unchanged.
 */
#include "backend/DbPath.h"

#include "engine/core/Utf8.h"

namespace snortlock::backend {

std::optional<DbPath> DbPath::Parse(std::string_view text) {
    std::vector<std::string> segments;
    size_t start = 0;
    // For "a/b/" this finds a and b, then an empty key at the end, which is skipped; "" yields no
    // keys and so the root.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view key = text.substr(start, end - start);
        if (!key.empty()) {
            if (!IsValidKey(key)) return std::nullopt;
            segments.emplace_back(key);
        }
        start = end + 1;
    }
    return DbPath(std::move(segments));
}

bool DbPath::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > 768) return false;
    // Unsigned, so the bytes of multi-byte UTF-8 characters, 0x80 and up, don't turn negative and
    // fail the control character test.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
            case '.': case '$': case '#': case '[': case ']': case '/': return false;
            default: break;
        }
    }
    return engine::Utf8::IsValid(key);
}

DbPath DbPath::Child(std::string key) const {
    DbPath child = *this;
    child.segments_.push_back(std::move(key));
    return child;
}

DbPath DbPath::Join(const DbPath& relative) const {
    DbPath joined = *this;
    joined.segments_.insert(joined.segments_.end(), relative.segments_.begin(), relative.segments_.end());
    return joined;
}

DbPath DbPath::Prefix(size_t depth) const {
    return DbPath(std::vector<std::string>(segments_.begin(), segments_.begin() + std::min(depth, Depth())));
}

bool DbPath::IsAtOrAbove(const DbPath& other) const {
    // Also keeps the index below within the other path.
    if (Depth() > other.Depth()) return false;
    for (size_t i = 0; i < Depth(); ++i)
        if (segments_[i] != other.segments_[i]) return false;
    return true;
}

DbPath DbPath::RelativePathOf(const DbPath& descendant) const {
    // Goes by depth alone, without comparing keys: a shorter `descendant` would put the iterator
    // past its end.
    return DbPath(std::vector<std::string>(descendant.segments_.begin() + Depth(), descendant.segments_.end()));
}

std::string DbPath::ToString() const {
    if (segments_.empty()) return "/";
    std::string out;
    for (const auto& s : segments_) {
        out.push_back('/');
        out += s;
    }
    return out;
}

}  // namespace snortlock::backend
