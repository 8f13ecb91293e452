/*
 * Runs a component's enable callbacks and hands its coroutines to the current runtime's scheduler.
 * While the owning object is inactive in the hierarchy, SetEnabled changes only the flag. awoken_
 * and enabledCalled_ record which callbacks have run, so SetEnabled does not repeat Awake and
 * pairs each OnDisable with an earlier OnEnable.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

Component::~Component() = default;

std::string Component::TypeName() const {
    if (const auto* type = TypeRegistry::Get().Find(typeid(*this))) return type->name;
    return typeid(*this).name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyPending_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || destroyPending_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        if (!awoken_) {
            // Set before the call, so a SetEnabled made inside Awake does not run Awake again.
            awoken_ = true;
            Awake();
        }
        // Awake may have disabled the component; enabled_ is then false and OnEnable is skipped.
        if (!enabledCalled_ && enabled_) {
            enabledCalled_ = true;
            OnEnable();
        }
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // An inactive object cannot run routines, as the routine would never be resumed.
    if (!gameObject_ || destroyPending_ || !gameObject_->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" +
                   (gameObject_ ? gameObject_->name() : std::string()) + "' is inactive!");
        return {};
    }
    // enabled_ is not checked, so a disabled component on an active object can still start
    // routines.
    return Runtime::Current().Routines().Start(std::move(routine), this);
}

void Component::StopCoroutine(const RoutineHandle& handle) { Runtime::Current().Routines().Stop(handle); }

}  // namespace engine
