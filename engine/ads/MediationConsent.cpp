/*
 * Keeps named yes-or-no settings in one process-wide map; writing, reading and clearing each take
 * the same mutex, so calls may come from different threads.
 */
#include "engine/ads/MediationConsent.h"

#include <map>
#include <mutex>

namespace engine::ads {

namespace {
std::mutex mutex;
std::map<std::string, bool>& Values() {
    static std::map<std::string, bool> values;
    return values;
}
}  // namespace

void MediationConsent::SetMetaData(const std::string& key, bool value) {
    std::lock_guard lock(mutex);
    Values()[key] = value;
}

bool MediationConsent::MetaData(const std::string& key) {
    std::lock_guard lock(mutex);
    auto it = Values().find(key);
    // A key that was never set reads the same as one set to false.
    return it != Values().end() && it->second;
}

void MediationConsent::Reset() {
    std::lock_guard lock(mutex);
    Values().clear();
}

}  // namespace engine::ads
