/*
 * Switches logging off in Start, so messages logged during this object's Awake come before the
 * switch.
 */
#include "studio/Logo/Scripts/DisableLogs.h"

#include "engine/core/Log.h"
#include "engine/scene/TypeRegistry.h"

namespace com::Brackenlow::Logo {

ENGINE_COMPONENT(DisableLogs);

void DisableLogs::Start() { engine::Log::SetEnabled(false); }

}  // namespace com::Brackenlow::Logo
