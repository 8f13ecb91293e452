#pragma once
#include <cstdint>
#include <string>

#include "engine/json/JsonCodec.h"

namespace com::Brackenlow::Snortlock {

// A clip and how many people laughed at it or did not.
class Prank {
public:
    Prank() = default;
    explicit Prank(std::string link);

    // {"link":"…","laughers":0,"notLaughers":0}: the engine's compact record text.
    std::string ToJson() const;

    std::string link;
    std::int32_t laughers = 0;
    std::int32_t notLaughers = 0;
};
SNORTLOCK_JSON_RECORD(Prank, link, laughers, notLaughers)

}  // namespace com::Brackenlow::Snortlock
