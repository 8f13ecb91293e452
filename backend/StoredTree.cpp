#include "backend/StoredTree.h"

#include <cstdio>

#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

// What a log line can show of raw bytes: printable ASCII as it is, the rest as \xNN.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

bool SetStoredWrite(JsonTree& tree, const std::string& path, const Json& value) {
    auto location = DbPath::Parse(path);
    if (!location) {
        engine::Log::Warning("Store -> left out a stored write at an invalid path: " + Printable(path));
        return false;
    }
    tree.Set(*location, value);
    return true;
}

}  // namespace snortlock::backend
