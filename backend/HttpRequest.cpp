#include "backend/HttpRequest.h"

#include <algorithm>
#include <cctype>

#include "engine/core/PercentDecode.h"

namespace snortlock::backend {

namespace {

template <typename Map>
const std::string* First(const Map& map, std::string_view name) {
    auto it = map.find(std::string(name));
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    // "Accept" and "ACCEPT" are each not less than the other, so the map treats them as one key.
    // The casts matter because tolower is undefined for negative values.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::string HttpRequest::Header(std::string_view name) const {
    const std::string* value = First(headers, name);
    return value ? *value : std::string();
}

bool HttpRequest::HasHeader(std::string_view name) const { return First(headers, name) != nullptr; }

std::string HttpRequest::Param(std::string_view name) const {
    const std::string* value = First(params, name);
    return value ? *value : std::string();
}

bool HttpRequest::HasParam(std::string_view name) const { return First(params, name) != nullptr; }

bool HttpRequest::SetTarget(std::string sent) {
    target = std::move(sent);
    // The absolute form (what a client sends through a proxy) names the same resource.
    for (std::string_view scheme : {"http://", "https://"}) {
        if (target.size() < scheme.size() || !std::equal(scheme.begin(), scheme.end(), target.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            continue;
        size_t path = target.find_first_of("/?", scheme.size());
        target = path == std::string::npos ? "/" : target[path] == '?' ? "/" + target.substr(path) : target.substr(path);
        break;
    }
    if (target.empty() || target.front() != '/') return false;
    size_t query = target.find('?');
    path = engine::PercentDecode(std::string_view(target).substr(0, query), false);
    if (query != std::string::npos) AddParams(std::string_view(target).substr(query + 1));
    return true;
}

void HttpRequest::AddParams(std::string_view query) {
    while (!query.empty()) {
        size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        size_t equals = pair.find('=');
        std::string_view key = pair.substr(0, equals);
        std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        // Decoded only after splitting, so a %26 inside a value does not end it. "a=b=c&&d" gives
        // a as "b=c", skips the empty piece and gives d an empty value.
        params.emplace(engine::PercentDecode(key, true), engine::PercentDecode(value, true));
    }
}


}  // namespace snortlock::backend
