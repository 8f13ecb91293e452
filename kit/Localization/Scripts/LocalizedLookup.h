#pragma once
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "kit/Localization/Scripts/LocalizationManager.h"

namespace Tessarin::Localization {

// How a localized component names itself in its log lines ("Localized Image", "sprite").
struct LocalizedMessages {
    const char* kind;
    const char* payload;
};

// The first entry whose key is `local` (letter case ignored), when `has` accepts it.
template <class Entry, class Has>
const Entry* FindLocal(const std::vector<Entry>& locals, const std::string& local, Has has) {
    for (const Entry& entry : locals)
        if (LocalizationManager::SameLocal(entry.key, local)) return has(entry) ? &entry : nullptr;
    return nullptr;
}

// The entry a localized component applies for `local`: its own, else, with `fallbackToDefault`,
// the default locale's. Each miss is logged under `name` unless `messages` is null.
template <class Entry, class Has>
const Entry* ResolveLocal(const LocalizedMessages* messages, const std::string& name, const std::vector<Entry>& locals,
                          bool fallbackToDefault, const std::string& local, Has has) {
    auto missing = [&](const std::string& code) {
        if (messages)
            engine::Log::Error(engine::Format("{0}: {1} -> Missing {2} for local: {3}", messages->kind, name, messages->payload, code));
    };
    if (const Entry* entry = FindLocal(locals, local, has)) return entry;
    missing(local);
    // Without a manager there is no default locale to fall back to.
    const LocalizationManager* manager = LocalizationManager::Instance();
    if (!fallbackToDefault || !manager) return nullptr;
    if (messages)
        engine::Log::Info(engine::Format("{0}: {1}  -> Fallback to default local: {2}", messages->kind, name, manager->defaultLocal));
    if (const Entry* entry = FindLocal(locals, manager->defaultLocal, has)) return entry;
    missing(manager->defaultLocal);
    return nullptr;
}

}  // namespace Tessarin::Localization
