#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/Singleton.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Snortlock {

// Counts the player's shares, feeds the count to the game services and opens the share sheet
// with a message in the player's language.
class ShareManager : public Singleton<ShareManager> {
public:
    // The share texts of one locale.
    struct LocalizedShare {
        std::string local;
        std::string title;
        std::string subTitle;
        std::vector<std::string> messages;
        std::vector<std::string> shortLinks;
        template <class B>
        static void Reflect(B& b) {
            b.Field("local", &LocalizedShare::local)
                .Field("title", &LocalizedShare::title)
                .Field("subTitle", &LocalizedShare::subTitle)
                .Field("messages", &LocalizedShare::messages)
                .Field("shortLinks", &LocalizedShare::shortLinks);
        }
    };

    std::string shareBaseLink;
    std::vector<LocalizedShare> localizedShares;
    std::array<std::string, 5> sharerAchievements{"sharer5times", "sharer50times", "sharer100times", "sharer500times",
                                                  "sharer1000times"};
    std::int32_t shares = 0;

    // Counts one more share and opens the share sheet, whatever the player then does with it.
    void Share();

    // The texts for a locale: the first entry of that locale, letter case ignored; else the
    // first entry (logged); none when there are no entries.
    const LocalizedShare* Find(const std::string& local) const;
    // "{message}\n{subTitle}\n{shareBaseLink}{shortLink}", message and link drawn at random.
    std::string Message(const LocalizedShare& entry) const;

    static void Reflect(engine::TypeBuilder<ShareManager>& t);

protected:
    void Start() override;
};

}  // namespace com::Brackenlow::Snortlock
