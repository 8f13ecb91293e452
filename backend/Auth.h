#pragma once
#include <cstdint>
#include <string>

namespace snortlock::backend {

// Who made a request.
struct Auth {
    enum class Kind { Anonymous, Player, Admin };
    Kind kind = Kind::Anonymous;
    std::string uid;        // players
    int64_t expiresAt = 0;  // players: unix seconds when the id token stops being valid
};

}  // namespace snortlock::backend
