#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "backend/Store.h"

namespace snortlock::backend {

// Everything a store holds, as `migrate` copies it from one store into another.
struct StoreContent {
    Json root;
    Store::Settings settings;
    // The data folder's secrets (token secret, admin credential), which a shared store keeps.
    Store::Settings secrets;
    struct User {
        std::string uid, refreshHash;
        int64_t createdAt = 0;
    };
    std::vector<User> users;
    std::vector<Store::AnalyticsEvent> events;
    struct Message {
        int64_t id = 0;
        std::string device, body;
    };
    std::vector<Message> messages;
    std::vector<std::pair<std::string, int64_t>> devices;  // (device, cursor)
    struct KeptWriteId {
        std::string writer, path, id;
        int64_t at = 0;
    };
    std::vector<KeptWriteId> writeIds;
};

}  // namespace snortlock::backend
