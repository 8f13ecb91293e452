/*
 * Forwards a score under this board's id to the default game services.
 */
#include "engine/gameservices/Leaderboard.h"

#include "engine/gameservices/GameServices.h"

namespace engine::gameservices {

void Leaderboard::SubmitScore(std::int64_t score) const { GameServices::Default().SubmitScore(id, score); }

}  // namespace engine::gameservices
