/*
 * Invokes the authored actions of the entry that ResolveLocal picks for the announced locale.
 */
#include "kit/Localization/Scripts/LocalizedEvents.h"

#include "kit/Localization/Scripts/LocalizedLookup.h"

namespace Tessarin::Localization {

ENGINE_COMPONENT(LocalizedEvents);

namespace {
const LocalizedMessages messages{"Localized Events", "events"};
// An entry without actions still counts as found, so it prevents the fallback and the log line.
bool Any(const LocalizedEvents::Local&) { return true; }
}  // namespace

void LocalizedEvents::Local::Reflect(engine::RecordBuilder<Local>& r) { r.Field("key", &Local::key).Field("events", &Local::events); }

void LocalizedEvents::Reflect(engine::TypeBuilder<LocalizedEvents>& t) {
    t.Field("fallbackToDefault", &LocalizedEvents::fallbackToDefault).Field("locals", &LocalizedEvents::locals);
}

void LocalizedEvents::LocalizationManager_OnLocalizaionChanged(const std::string& local) {
    // The actions run on every notification, so a repeated switch to the same locale runs them
    // again.
    if (const Local* entry = ResolveLocal(&messages, gameObject().name(), locals, fallbackToDefault, local, Any)) entry->events.Invoke();
}

}  // namespace Tessarin::Localization
