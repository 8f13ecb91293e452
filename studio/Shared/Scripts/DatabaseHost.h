#pragma once
#include <string>

namespace Tarn::Shared {

// The web address of the studio's realtime database, whose REST interface serves the
// promotion and game-version tables.
class DatabaseHost {
public:
    // The address set last; else the backend client's settings, once read; else the local
    // backend's default address.
    static std::string Address();
    static void SetAddress(std::string address);
};

}  // namespace Tarn::Shared
