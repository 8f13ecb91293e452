#pragma once
#include <exception>

#include "backend/HttpResponse.h"

namespace snortlock::backend {

class Metrics;

// How the endpoints answer a store failure their handler let through: a full disk 507 (every
// store writer alike), a store out of reach 503 (not known to be stored: the client tries again
// later, as with a server that is down). Other failures are left to the router's 500. All but
// the full disk count as store errors.
class StoreFailureAnswer {
public:
    explicit StoreFailureAnswer(Metrics& metrics) : metrics_(metrics) {}
    // False when `error` is not one it answers.
    bool operator()(const std::exception& error, HttpResponse& res) const;

private:
    Metrics& metrics_;
};

}  // namespace snortlock::backend
