/*
 * Maps store exceptions to HTTP answers by their dynamic type.
 */
#include "backend/StoreFailureAnswer.h"

#include "backend/Http.h"
#include "backend/Metrics.h"
#include "backend/Store.h"

namespace snortlock::backend {

bool StoreFailureAnswer::operator()(const std::exception& error, HttpResponse& res) const {
    // Tested first because StorageFull is a StoreError too and would otherwise be counted and
    // returned unanswered.
    if (dynamic_cast<const StorageFull*>(&error)) {
        Http::Error(res, 507, "Insufficient storage");
        return true;
    }
    if (!dynamic_cast<const StoreError*>(&error)) return false;
    metrics_.StoreFailed();
    if (!dynamic_cast<const StoreUnavailable*>(&error)) return false;
    Http::Error(res, 503, "Service unavailable");
    return true;
}

}  // namespace snortlock::backend
