#pragma once
#include <optional>
#include <string>
#include <vector>

#include "kit/Localization/Scripts/DataAsset.h"

namespace Tessarin::Localization {

// Texts that code asks for by key, each with one entry per locale. Authored as a data asset
// (a JSON file of these records).
class LocalizedTextDataSet {
public:
    struct Local {
        std::string key;  // locale code
        std::string text;
        static void Reflect(engine::RecordBuilder<Local>& r);
    };
    struct LocalizedText {
        std::string key;  // text key
        std::vector<Local> locals;
        static void Reflect(engine::RecordBuilder<LocalizedText>& r);
    };

    std::vector<LocalizedText> localizedTexts;

    // The text of `key` in the current locale; with `fallbackToDefault`, in the default locale
    // when the current one has none. None for an unknown key (not logged).
    std::optional<std::string> GetLocalizedText(const std::string& key, bool fallbackToDefault) const;
    static std::optional<std::string> GetLocalText(const std::vector<Local>& locals, const std::string& local);

    static void Reflect(engine::RecordBuilder<LocalizedTextDataSet>& r);
};

using LocalizedTextDataSetAsset = DataAsset<LocalizedTextDataSet>;

}  // namespace Tessarin::Localization

namespace engine {

template <>
struct FieldCodec<Tessarin::Localization::LocalizedTextDataSetAsset> {
    static void Read(const nlohmann::json& v, Tessarin::Localization::LocalizedTextDataSetAsset& out, LoadContext& ctx);
};

}  // namespace engine
