/*
 * Forwards to the default GameServices, so an Achievement carries an id and no state of its own.
 */
#include "engine/gameservices/Achievement.h"

#include "engine/gameservices/GameServices.h"

namespace engine::gameservices {

bool Achievement::IsUnlocked() const { return GameServices::Default().IsUnlocked(id); }

void Achievement::Unlock() const { GameServices::Default().Unlock(id); }

}  // namespace engine::gameservices
