#pragma once
#include <string>

namespace engine::gameservices {

// An achievement of the default game services, by id.
struct Achievement {
    std::string id;

    bool IsUnlocked() const;
    // Kept at once; no completion to wait for.
    void Unlock() const;
};

}  // namespace engine::gameservices
