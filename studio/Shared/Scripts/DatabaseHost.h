#pragma once
#include <string>

namespace Tarn::Shared {

// The web address of the studio's realtime database, whose REST interface serves the
// promotion and game-version tables. The app sets it from the backend settings.
class DatabaseHost {
public:
    // The local backend's address until the app sets another.
    static const std::string& Address();
    static void SetAddress(std::string address);
};

}  // namespace Tarn::Shared
