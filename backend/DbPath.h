#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snortlock::backend {

// A location in the JSON tree: a list of keys, the root being empty.
class DbPath {
public:
    DbPath() = default;
    explicit DbPath(std::vector<std::string> segments) : segments_(std::move(segments)) {}

    // "/a/b", "a/b/" or "" (root). Empty segments are skipped; nullopt when a key is invalid.
    static std::optional<DbPath> Parse(std::string_view text);
    // Keys of the database: 1..768 bytes of valid UTF-8, none of . $ # [ ] / or control characters.
    static bool IsValidKey(std::string_view key);

    const std::vector<std::string>& Segments() const { return segments_; }
    size_t Depth() const { return segments_.size(); }
    bool IsRoot() const { return segments_.empty(); }
    const std::string& operator[](size_t i) const { return segments_[i]; }

    DbPath Child(std::string key) const;
    DbPath Join(const DbPath& relative) const;
    DbPath Prefix(size_t depth) const;
    // True when this path is `other` or one of its ancestors.
    bool IsAtOrAbove(const DbPath& other) const;
    // The part of `descendant` below this path; this must be at or above it.
    DbPath RelativePathOf(const DbPath& descendant) const;
    // "/" for the root, else "/a/b".
    std::string ToString() const;

    bool operator==(const DbPath&) const = default;

private:
    std::vector<std::string> segments_;
};

}  // namespace snortlock::backend
