#pragma once
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "backend/DbPath.h"

namespace snortlock::backend {

using Json = nlohmann::json;

// A value that the database cannot hold (a key with a forbidden character).
class BadValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database's JSON tree in stored form: objects and primitives only (arrays are kept as
// objects keyed "0".."n-1"), no nulls, no empty objects. Not thread-safe.
class JsonTree {
public:
    static constexpr int kMaxDepth = 32;

    // Stored form of a written value; throws BadValue.
    static Json Normalize(const Json& value);
    // Wire form of a stored value: objects whose keys are mostly 0..n-1 become arrays.
    static Json Render(const Json& stored);
    // Render(stored).dump(), written straight from the stored form: no copy of the tree is
    // made, so a large read holds the tree's lock for the writing only.
    static std::string RenderText(const Json& stored);
    // Hash of the wire form; an empty location has "null_etag".
    static std::string Etag(const Json& stored);
    static std::string EtagOfRendered(const Json& rendered);
    static std::string EtagOfText(const std::string& renderedText);
    // `base` with the value at `relative` below it replaced (stored form in, stored form out).
    static Json Replaced(Json base, const DbPath& relative, const Json& value);

    const Json* Find(const DbPath& path) const;
    Json Get(const DbPath& path) const;
    // `value` must be in stored form; null removes the location and prunes empty parents.
    void Set(const DbPath& path, const Json& value);
    const Json& Root() const { return root_; }

private:
    static Json NormalizeAt(const Json& value, int depth);
    static void AppendRendered(const Json& stored, std::string& out);

    Json root_;
};

}  // namespace snortlock::backend
