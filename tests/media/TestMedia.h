/*
 * Runs the test clip script the first time a clip is asked for and turns clip names into paths
 * inside the folder it fills.
 */
#pragma once
#include <cstdlib>
#include <stdexcept>
#include <string>

// The clips of scripts/assets/test-media.sh, made once into the build tree.
inline const std::string& TestMediaDir() {
    // If the script fails, the exception leaves this uninitialised and the next call runs it
    // again.
    static const std::string dir = [] {
        std::string root = SNORTLOCK_SOURCE_ROOT, out = std::string(SNORTLOCK_BINARY_ROOT) + "/test-media";
        std::string command = "bash '" + root + "/scripts/assets/test-media.sh' '" + root + "' '" + out + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("test-media.sh failed");
        return out;
    }();
    return dir;
}

inline std::string TestClip(const std::string& name) { return TestMediaDir() + "/" + name; }
