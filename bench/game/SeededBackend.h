#pragma once
// What the game benches share before they start the game: the rounds asked for and a fresh
// folder holding a seeded backend.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/GameProcess.h"
#include "tests/net/BackendServer.h"

namespace gamebench {

// ROUNDS from argv[1] (`fallback` without it), or 0 after a usage line when it is not positive.
inline int Rounds(int argc, char** argv, int fallback, const char* program) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : fallback;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: %s [ROUNDS]\n", program);
        return 0;
    }
    return rounds;
}

// Makes temp/NAME-PID and seeds a backend in its "backend" folder. Returns
// the folder, or an empty path after a line on stderr when seeding failed.
inline std::filesystem::path SeededRoot(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::create_directories(root);
    if (e2e::Run({nettest::BackendServer::Binary(), "seed", "--data", (root / "backend").string(), "--media",
                  e2e::AssetsDir() + "/generated/backend"},
                 root / "seed.log") != 0) {
        std::fprintf(stderr, "seeding the backend failed: %s\n", e2e::ReadFile(root / "seed.log").c_str());
        return {};
    }
    return root;
}

}  // namespace gamebench
