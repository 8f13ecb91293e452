/*
 * Parses event text with simdjson and copies the result into an nlohmann document, falling back to
 * nlohmann's own parser when simdjson refuses the text. The depth check comes before both, so text
 * nested too deeply is discarded without being parsed.
 */
#include "engine/net/realtime/StreamEventParser.h"

#include <simdjson.h>

#include <cstdint>
#include <string>

#include "engine/net/NetworkJson.h"

namespace engine::realtime {
namespace {

// Recursion is bounded by the parser's depth limit.
nlohmann::json ToJson(simdjson::dom::element element) {
    simdjson::dom::object object;
    if (element.get(object) == simdjson::SUCCESS) {
        nlohmann::json out = nlohmann::json::object();
        auto& members = out.get_ref<nlohmann::json::object_t&>();
        // Assigning by key lets a repeated member overwrite the earlier one.
        for (auto field : object) members[std::string(field.key)] = ToJson(field.value);
        return out;
    }
    simdjson::dom::array array;
    if (element.get(array) == simdjson::SUCCESS) {
        nlohmann::json out = nlohmann::json::array();
        auto& items = out.get_ref<nlohmann::json::array_t&>();
        for (auto item : array) items.push_back(ToJson(item));
        return out;
    }
    std::string_view text;
    if (element.get(text) == simdjson::SUCCESS) return std::string(text);
    // As nlohmann's parser: a number without sign or fraction is unsigned.
    std::uint64_t whole = 0;
    // Unsigned is tried before signed, so 5 is stored as unsigned and only negatives such as -5
    // reach the signed case.
    if (element.get(whole) == simdjson::SUCCESS) return whole;
    std::int64_t negative = 0;
    if (element.get(negative) == simdjson::SUCCESS) return negative;
    double number = 0;
    if (element.is_double() && element.get(number) == simdjson::SUCCESS) return number;
    bool flag = false;
    if (element.get(flag) == simdjson::SUCCESS) return flag;
    return nullptr;
}

}  // namespace

nlohmann::json StreamEventParser::Parse(std::string_view text) {
    // One parser per stream thread keeps its buffers from event to event.
    thread_local simdjson::dom::parser parser;
    if (!net::WithinJsonDepth(text)) return nlohmann::json(nlohmann::json::value_t::discarded);
    simdjson::dom::element root;
    // The element points into the parser's buffers, which the next parse on this thread reuses, so
    // everything is copied out now.
    if (parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS) return ToJson(root);
    // For example, 18446744073709551616 is one past the unsigned range: simdjson refuses it, and
    // this parser reads it as a double.
    return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace engine::realtime
