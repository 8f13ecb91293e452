#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine::ads {

// Why an ad did not load or show. Codes: 0 internal, 1 invalid request, 2 network error,
// 3 no fill, 4 already shown or destroyed.
struct AdError {
    enum Code : int { Internal = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3, NotShowable = 4 };
    int code = Internal;
    std::string message;

    std::string ToString() const;
};

// What an impression earned: micro units of the currency.
struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// The targeting an app gives with each load.
struct AdRequest {
    std::set<std::string> keywords;
};

// Settings applied to every later request.
struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
};

enum class AdFormat { Interstitial, Rewarded, Banner };

const char* FormatName(AdFormat format);

}  // namespace engine::ads
