#include "backend/JsonTree.h"

#include "backend/Crypto.h"

#include <charconv>
#include <cstdio>

namespace snortlock::backend {

namespace {

// Accepts only the spelling std::to_string gives, so "0" and "12" but not "012" or "-1", because
// Render looks the keys up again by that spelling. Nine digits at most cannot overflow.
bool ParseIndex(const std::string& key, size_t& index) {
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return false;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    return error == std::errc() && end == key.data() + key.size();
}

// Removes the value, then on the way back each parent this has left empty. In
// {"a":{"b":{"c":1},"d":2}}, removing a/b/c takes b along but keeps a, which still has d. The path
// must have at least one segment.
bool RemoveAt(Json& node, const std::vector<std::string>& segments, size_t depth) {
    if (!node.is_object()) return false;
    auto it = node.find(segments[depth]);
    if (it == node.end()) return false;
    if (depth + 1 == segments.size()) {
        node.erase(it);
    } else if (RemoveAt(*it, segments, depth + 1) && it->empty()) {
        node.erase(it);
    }
    return true;
}

// The hosted database's rule for an object shown as an array: all keys integers and more than
// half of 0..max present. Sets `maxIndex` when it is one.
bool IsArrayLike(const Json& stored, size_t& maxIndex) {
    size_t indexed = 0;
    maxIndex = 0;
    for (const auto& [key, child] : stored.items()) {
        size_t index;
        if (!ParseIndex(key, index)) return false;
        maxIndex = std::max(maxIndex, index);
        ++indexed;
    }
    return indexed > 0 && indexed * 2 > maxIndex + 1;
}

// A string as the library's dump writes it: quotes, backslashes and control characters
// escaped, UTF-8 kept as it is.
void AppendString(const std::string& text, std::string& out) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

template <typename Integer>
void AppendNumber(Integer value, std::string& out) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

}  // namespace

Json JsonTree::Normalize(const Json& value) { return NormalizeAt(value, 0); }

Json JsonTree::NormalizeAt(const Json& value, int depth) {
    if (depth > kMaxDepth) throw BadValue("value nested deeper than " + std::to_string(kMaxDepth) + " levels");
    if (value.is_array()) {
        Json object = Json::object();
        for (size_t i = 0; i < value.size(); ++i) {
            Json child = NormalizeAt(value[i], depth + 1);
            // Dropped elements leave a gap and do not shift the rest: [5,null,7] becomes
            // {"0":5,"2":7}. An array or object left empty turns into null, so its parent drops it
            // too.
            if (!child.is_null()) object[std::to_string(i)] = std::move(child);
        }
        return object.empty() ? Json() : object;
    }
    if (value.is_object()) {
        Json object = Json::object();
        for (const auto& [key, child] : value.items()) {
            if (!DbPath::IsValidKey(key)) throw BadValue("invalid key in value: " + key);
            Json normalized = NormalizeAt(child, depth + 1);
            if (!normalized.is_null()) object[key] = std::move(normalized);
        }
        return object.empty() ? Json() : object;
    }
    if (value.is_binary() || value.is_discarded()) throw BadValue("unsupported value");
    return value;
}

Json JsonTree::Render(const Json& stored) {
    if (!stored.is_object()) return stored;
    size_t maxIndex = 0;
    if (IsArrayLike(stored, maxIndex)) {
        Json array = Json::array();
        for (size_t i = 0; i <= maxIndex; ++i) {
            auto it = stored.find(std::to_string(i));
            array.push_back(it == stored.end() ? Json() : Render(*it));
        }
        return array;
    }
    Json object = Json::object();
    for (const auto& [key, child] : stored.items()) object[key] = Render(child);
    return object;
}

std::string JsonTree::RenderText(const Json& stored) {
    std::string out;
    AppendRendered(stored, out);
    return out;
}

void JsonTree::AppendRendered(const Json& stored, std::string& out) {
    switch (stored.type()) {
        case Json::value_t::object:
            break;
        case Json::value_t::string:
            return AppendString(stored.get_ref<const std::string&>(), out);
        case Json::value_t::number_integer:
            return AppendNumber(stored.get<int64_t>(), out);
        case Json::value_t::number_unsigned:
            return AppendNumber(stored.get<uint64_t>(), out);
        default:
            // null, booleans and floating point numbers, as the library writes them
            out += stored.dump();
            return;
    }
    size_t maxIndex = 0;
    if (IsArrayLike(stored, maxIndex)) {
        out += '[';
        for (size_t i = 0; i <= maxIndex; ++i) {
            if (i > 0) out += ',';
            auto it = stored.find(std::to_string(i));
            if (it == stored.end()) out += "null";
            else AppendRendered(*it, out);
        }
        out += ']';
        return;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, child] : stored.items()) {
        if (!first) out += ',';
        first = false;
        AppendString(key, out);
        out += ':';
        AppendRendered(child, out);
    }
    out += '}';
}

std::string JsonTree::Etag(const Json& stored) { return EtagOfRendered(Render(stored)); }

std::string JsonTree::EtagOfRendered(const Json& rendered) {
    return rendered.is_null() ? "null_etag" : Crypto::Sha256Hex(rendered.dump());
}

std::string JsonTree::EtagOfText(const std::string& renderedText) {
    return renderedText == "null" ? "null_etag" : Crypto::Sha256Hex(renderedText);
}

Json JsonTree::Replaced(Json base, const DbPath& relative, const Json& value) {
    if (relative.IsRoot()) return value;
    JsonTree tree;
    tree.root_ = std::move(base);
    tree.Set(relative, value);
    return std::move(tree.root_);
}

const Json* JsonTree::Find(const DbPath& path) const {
    const Json* node = &root_;
    for (const auto& key : path.Segments()) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node->is_null() ? nullptr : node;
}

Json JsonTree::Get(const DbPath& path) const {
    const Json* node = Find(path);
    return node ? *node : Json();
}

void JsonTree::Set(const DbPath& path, const Json& value) {
    if (path.IsRoot()) {
        root_ = value;
        return;
    }
    if (value.is_null()) {
        RemoveAt(root_, path.Segments(), 0);
        if (root_.is_object() && root_.empty()) root_ = Json();
        return;
    }
    Json* node = &root_;
    for (const auto& key : path.Segments()) {
        // A primitive in the way is replaced: setting a/b to 2 in {"a":1} gives {"a":{"b":2}}.
        if (!node->is_object()) *node = Json::object();
        node = &(*node)[key];
    }
    *node = value;
}

}  // namespace snortlock::backend
