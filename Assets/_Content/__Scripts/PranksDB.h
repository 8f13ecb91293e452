#pragma once
#include <vector>

#include "Assets/_Content/__Scripts/Prank.h"

namespace com::Brackenlow::Snortlock {

// A data asset of clips, filled by the studio's tools and stored as the engine's record JSON;
// the game itself never reads it.
class PranksDB {
public:
    std::vector<Prank> pranks;
};
SNORTLOCK_JSON_RECORD(PranksDB, pranks)

}  // namespace com::Brackenlow::Snortlock
