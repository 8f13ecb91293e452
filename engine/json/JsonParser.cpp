/*
 * Builds a Json tree from the events of the library's SAX parser instead of letting it build one.
 * The builder keeps a stack of open containers, and Slot decides where the next value goes: the
 * root, a new array element, or the member the last key added. Repeated names are tolerated while
 * an object is open and merged when it closes. The caller's document is replaced only after the
 * whole text has parsed.
 */
#include "engine/json/JsonParser.h"

#include <exception>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Keeps the first place and the last value of each member name, as lookups by name expect one.
void RemoveRepeatedMembers(Json::object_t& members) {
    // Up to 16 members are compared pair by pair, at most 120 comparisons and no allocation;
    // larger objects go through a hash set.
    constexpr std::size_t kLinearScan = 16;
    bool repeated = false;
    if (members.size() <= kLinearScan) {
        for (auto i = members.begin(); i != members.end() && !repeated; ++i)
            for (auto j = members.begin(); j != i && !repeated; ++j) repeated = i->first == j->first;
    } else {
        // The views point into the members' own names, so members must not change while this set
        // is in use.
        std::unordered_set<std::string_view> seen;
        seen.reserve(members.size());
        for (const auto& member : members)
            if (!seen.insert(member.first).second) {
                repeated = true;
                break;
            }
    }
    if (!repeated) return;
    Json::object_t unique;
    // Indexing adds a new name at the end and finds a known one in place, so a:1, b:2, a:3 becomes
    // a:3, b:2. This searches by name, a cost paid only by objects that do repeat one.
    for (auto& [name, value] : members) unique[name] = std::move(value);
    members = std::move(unique);
}

// Builds the document from the parser's events, appending members without a search.
class DocumentBuilder {
public:
    explicit DocumentBuilder(Json& root) : root_(root) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(Json::number_integer_t value) { return Put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return Put(value); }
    bool string(std::string& value) { return Put(std::move(value)); }
    bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }

    bool key(std::string& name) {
        auto& members = open_.back()->get_ref<Json::object_t&>();
        // The base container's append skips the lookup, so a repeated name gets a second entry
        // until end_object. The null holds the place until the value event overwrites it.
        members.Json::object_t::Container::emplace_back(std::move(name), nullptr);
        // Valid only until the next append to this object, which is enough because the member's
        // value or opening bracket comes before the next key.
        member_ = &members.back().second;
        return true;
    }

    bool end_object() {
        // Merging moves the members, so it has to wait until no child is open: open_ holds
        // pointers to open children inside this object.
        RemoveRepeatedMembers(open_.back()->get_ref<Json::object_t&>());
        open_.pop_back();
        return true;
    }

    bool end_array() {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto close = error_.find("] "); !error_.empty() && error_.front() == '[' && close != std::string::npos)
            error_.erase(0, close + 2);
        return false;
    }

    const std::string& Error() const { return error_; }

private:
    Json* Slot() {
        if (open_.empty()) return &root_;
        Json* container = open_.back();
        if (container->is_array()) return &container->get_ref<Json::array_t&>().emplace_back();
        return member_;
    }

    template <class V>
    bool Put(V&& value) {
        *Slot() = Json(std::forward<V>(value));
        return true;
    }

    bool Open(Json container) {
        // Checked before a slot is taken: with 256 containers open, the next one is refused.
        // Returning false stops the parser without a parse_error call, so this message stays.
        if (open_.size() >= JsonParser::kMaxDepth) {
            error_ = "nesting deeper than " + std::to_string(JsonParser::kMaxDepth) + " levels";
            return false;
        }
        // Must come before the push, because Slot looks at the innermost open container, which is
        // still the parent here.
        Json* slot = Slot();
        *slot = std::move(container);
        open_.push_back(slot);
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;  // containers being filled; a parent never grows while a child is open
    Json* member_ = nullptr;
    std::string error_;
};

}  // namespace

bool JsonParser::Parse(std::string_view text, Json& out, std::string& error) {
    Json document;
    DocumentBuilder builder(document);
    bool ok = false;
    try {
        // Parsing is strict by default, so anything but blanks after the document, as in "1 2", is
        // an error too.
        ok = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (!ok) {
        error = builder.Error().empty() ? "not valid JSON" : builder.Error();
        return false;
    }
    out = std::move(document);
    return true;
}

}  // namespace engine
