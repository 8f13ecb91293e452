#pragma once
#include <cstdint>
#include <string>

namespace engine::gameservices {

// A leaderboard of the default game services, by id.
struct Leaderboard {
    std::string id;

    // No completion to wait for; the board keeps the player's best.
    void SubmitScore(std::int64_t score) const;
};

}  // namespace engine::gameservices
