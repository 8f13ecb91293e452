#pragma once
#include <string>

// The clips of scripts/assets/test-media.sh, made by the build into its generated assets.
inline const std::string& TestMediaDir() {
    static const std::string dir = std::string(SNORTLOCK_BINARY_ROOT) + "/assets/generated/test-media";
    return dir;
}

inline std::string TestClip(const std::string& name) { return TestMediaDir() + "/" + name; }
