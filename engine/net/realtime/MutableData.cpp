/*
 * Gives a transaction handler path-addressed views of one JSON tree. The first view normalizes the
 * tree; Child makes views with the same root and a longer segment list, so a SetValue through one
 * view shows in the others and in Root.
 */
#include "engine/net/realtime/MutableData.h"

#include "engine/net/realtime/JsonPath.h"

namespace engine::realtime {

MutableData::MutableData(nlohmann::json value) : root_(std::make_shared<nlohmann::json>(std::move(value))) {
    JsonPath::Normalize(*root_);
}

MutableData::MutableData(std::shared_ptr<nlohmann::json> root, std::vector<std::string> segments)
    : root_(std::move(root)), segments_(std::move(segments)) {}

MutableData MutableData::Child(std::string_view path) const {
    auto segments = segments_;
    auto extra = JsonPath::Split(path);
    segments.insert(segments.end(), extra.begin(), extra.end());
    return MutableData(root_, std::move(segments));
}

// A stored null counts as absent, because Value gives null for both.
bool MutableData::HasChild(std::string_view path) const { return !Child(path).Value().is_null(); }

nlohmann::json MutableData::Value() const {
    const nlohmann::json* node = JsonPath::Find(*root_, segments_);
    return node ? *node : nlohmann::json();
}

void MutableData::SetValue(nlohmann::json value) { JsonPath::Set(*root_, segments_, std::move(value)); }

std::string MutableData::Key() const { return segments_.empty() ? std::string() : segments_.back(); }

}  // namespace engine::realtime
