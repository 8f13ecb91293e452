#pragma once
#include <string>

namespace engine::ads {

// The consent settings of the partner network's mediation adapter, sent with every request.
// The adapter understands one key, "gdpr.consent"; other keys are kept but not sent.
class MediationConsent {
public:
    static constexpr const char* ConsentKey = "gdpr.consent";

    static void SetMetaData(const std::string& key, bool value);
    // The value of key; false until it has been set.
    static bool MetaData(const std::string& key);
    static void Reset();
};

}  // namespace engine::ads
