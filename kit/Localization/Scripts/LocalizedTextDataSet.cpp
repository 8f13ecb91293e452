/*
 * Finds a text in two steps: first the record whose key matches, then that record's entry for a
 * locale. GetLocalizedText takes the current locale from the LocalizationManager and, if allowed,
 * tries the manager's default locale second. A miss is an empty optional, which a caller can tell
 * apart from a text that is present but empty.
 */
#include "kit/Localization/Scripts/LocalizedTextDataSet.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::Localization {

using engine::Format;
using engine::Log;

void LocalizedTextDataSet::Local::Reflect(engine::RecordBuilder<Local>& r) {
    r.Field("key", &Local::key).Field("text", &Local::text);
}

void LocalizedTextDataSet::LocalizedText::Reflect(engine::RecordBuilder<LocalizedText>& r) {
    r.Field("key", &LocalizedText::key).Field("locals", &LocalizedText::locals);
}

void LocalizedTextDataSet::Reflect(engine::RecordBuilder<LocalizedTextDataSet>& r) {
    r.Field("localizedTexts", &LocalizedTextDataSet::localizedTexts);
}

std::optional<std::string> LocalizedTextDataSet::GetLocalText(const std::vector<Local>& locals, const std::string& local) {
    for (const auto& entry : locals)
        if (LocalizationManager::SameLocal(entry.key, local)) return entry.text;
    return std::nullopt;
}

std::optional<std::string> LocalizedTextDataSet::GetLocalizedText(const std::string& key, bool fallbackToDefault) const {
    // Without a manager there is neither a current nor a default locale to read.
    const LocalizationManager* manager = LocalizationManager::Instance();
    if (!manager) return std::nullopt;
    std::string local = manager->GetLocal();
    const LocalizedText* entry = nullptr;
    // The first matching record wins; a later record with the same key is not reached, even if it
    // alone has the wanted locale.
    for (const auto& text : localizedTexts)
        if (LocalizationManager::SameLocal(text.key, key)) {
            entry = &text;
            break;
        }
    if (!entry) return std::nullopt;
    if (auto text = GetLocalText(entry->locals, local)) return text;
    // With current locale "fr", default "en" and only an "en" entry, this logs the missing "fr"
    // text, then returns the "en" text if fallback is on and nothing if it is off.
    Log::Error(Format("Localized Text: {0} -> Missing text for local: {1}", key, local));
    if (!fallbackToDefault) return std::nullopt;
    Log::Info(Format("Localized Text: {0}  -> Fallback to default local: {1}", key, manager->defaultLocal));
    if (auto text = GetLocalText(entry->locals, manager->defaultLocal)) return text;
    // Reached when both lookups failed, so the log then holds one error per lookup.
    Log::Error(Format("Localized Text: {0} -> Missing text for local: {1}", key, manager->defaultLocal));
    return std::nullopt;
}

}  // namespace Tessarin::Localization

namespace engine {

void FieldCodec<Tessarin::Localization::LocalizedTextDataSetAsset>::Read(
    const nlohmann::json& v, Tessarin::Localization::LocalizedTextDataSetAsset& out, LoadContext& ctx) {
    Tessarin::Localization::ReadDataAsset(v, out, ctx, "LocalizedTextDataSet");
}

}  // namespace engine
