#pragma once
#include <string>

namespace engine {

// The identifier of this installation of the game: 16 lower-case hex digits drawn at random
// the first time it is asked for and kept in the persistent data folder, so it stays the same
// across runs and changes only with a new data folder. Nothing of the machine's hardware goes
// into it.
class DeviceIdentity {
public:
    static std::string Get();
    // The file that holds it.
    static std::string FilePath();
};

}  // namespace engine
