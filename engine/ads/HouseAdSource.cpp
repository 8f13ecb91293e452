#include "engine/ads/HouseAdSource.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetworkJson.h"
#include "engine/net/Url.h"

namespace engine::ads {

namespace {
// 16 times 2^20, or 16,777,216 bytes.
constexpr std::size_t kMaxCreativeBytes = 16u << 20;

AdError NetworkError(const net::HttpResponse& response) { return {AdError::NetworkError, response.Describe()}; }

// A member's text, or nothing when it is missing or of another type.
std::string Text(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A member that may be left out, but when given must be a whole number.
bool OptionalInt(const nlohmann::json& object, const char* name, int& out) {
    auto it = object.find(name);
    if (it == object.end()) return true;
    if (!it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
}
}  // namespace

// Trailing slashes are dropped because each path appended later begins with one.
HouseAdSource::HouseAdSource(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

void HouseAdSource::Fetch(const AdSlot& slot, std::function<void(Answer)> done) {
    // A banner for unit "main" with the keyword "puzzle" asks for
    // /v1/ads?format=banner&unit=main&keyword=puzzle. The unit and the keywords are encoded so
    // that a character such as & cannot split the query.
    std::string url = Format("{0}/v1/ads?format={1}&unit={2}", baseUrl_, FormatName(slot.format), net::UrlEncode(slot.unitId));
    for (const auto& keyword : slot.request.keywords) url += "&keyword=" + net::UrlEncode(keyword);
    // Sent only when true; the parameter's absence stands for false, and the same goes for
    // consent.
    if (slot.testDevice) url += "&testDevice=true";
    if (slot.consent) url += "&consent=true";
    // Copied for the handler, which may run after the caller's slot is gone.
    std::string unit = slot.unitId;
    net::HttpClient::Default().Get(url, [done, unit](const net::HttpResponse& response) {
        if (!response.Ok()) return done(NetworkError(response));
        done(ReadAnswer(response.body, unit));
    });
}

AdSource::Answer HouseAdSource::ReadAnswer(const std::string& body, const std::string& unitId) {
    const AdError unreadable{AdError::Internal, "The ad network gave an unreadable answer"};
    auto json = net::ParseNetworkJson(body);
    if (!json.is_object() || !json.contains("fill") || !json["fill"].is_boolean()) return unreadable;
    if (!json["fill"].get<bool>()) return AdError{AdError::NoFill, "No fill"};
    auto creative = json.find("creative");
    if (creative == json.end() || !creative->is_object()) return unreadable;
    AdOffer offer;
    offer.adId = Text(json, "adId");
    offer.creativeType = Text(*creative, "type");
    offer.creativeUrl = Text(*creative, "url");
    std::string currency = Text(json, "currency");
    auto value = json.find("valueMicros");
    auto closeDelay = json.find("closeDelay");
    bool shaped = !offer.adId.empty() && !currency.empty() && value != json.end() && value->is_number_integer() &&
                  closeDelay != json.end() && closeDelay->is_number() && OptionalInt(*creative, "width", offer.width) &&
                  OptionalInt(*creative, "height", offer.height);
    // Only a web address: a creative named by the network must never open a local file.
    const std::string& url = offer.creativeUrl;
    bool web = url.starts_with("http://") || url.starts_with("https://");
    if (!shaped || !web || (offer.creativeType != "image" && offer.creativeType != "video")) return unreadable;
    offer.closeDelay = std::clamp(closeDelay->get<float>(), 0.0f, AdOffer::kMaxCloseDelay);
    offer.value = {value->get<std::int64_t>(), currency};
    offer.responseInfo =
        Format("{{ network: house, unit: {0}, adId: {1}, creative: {2} }}", unitId, offer.adId, offer.creativeType);
    return offer;
}

void HouseAdSource::FetchCreative(const std::string& url, std::function<void(Bytes)> done) {
    net::HttpRequest request;
    request.url = url;
    // Bounds what one creative can take in memory, as the whole body is held as a string.
    request.maxBodyBytes = kMaxCreativeBytes;
    net::HttpClient::Default().Send(std::move(request), [done](const net::HttpResponse& response) {
        if (!response.Ok()) return done(NetworkError(response));
        done(response.body);
    });
}

void HouseAdSource::ReportImpression(const AdOffer& offer) { Report(offer, "impression"); }
void HouseAdSource::ReportClick(const AdOffer& offer) { Report(offer, "click"); }

// Fire and forget: a lost report costs the studio one count, never the player a wait.
void HouseAdSource::Report(const AdOffer& offer, const char* event) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = baseUrl_ + "/v1/ads/events";
    request.headers = {"Content-Type: application/json"};
    request.body = nlohmann::json{{"adId", offer.adId}, {"event", event}}.dump();
    // The handler keeps only the pointer to the event name, so callers must pass a string that
    // outlives the request, as the literals above do.
    net::HttpClient::Default().Send(std::move(request), [event](const net::HttpResponse& response) {
        if (!response.Ok()) Log::Warning(Format("AdNetwork -> The {0} was not recorded: {1}", event, response.Describe()));
    });
}

}  // namespace engine::ads
