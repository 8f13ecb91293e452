#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/PgConnection.h"

namespace snortlock::backend {

// A few connections to one database, lent one at a time to a caller.
class PgPool {
public:
    PgPool(std::string target, size_t size);

    class Lease {
    public:
        Lease(PgPool& pool, std::unique_ptr<PgConnection> connection) : pool_(pool), connection_(std::move(connection)) {}
        Lease(Lease&& other) noexcept : pool_(other.pool_), connection_(std::move(other.connection_)) {}
        ~Lease() {
            if (connection_) pool_.Return(std::move(connection_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PgConnection* operator->() { return connection_.get(); }
        PgConnection& operator*() { return *connection_; }

    private:
        PgPool& pool_;
        std::unique_ptr<PgConnection> connection_;
    };
    // Waits for a free connection; opens one while fewer than `size` are open.
    Lease Take();
    const std::string& Target() const { return target_; }

private:
    void Return(std::unique_ptr<PgConnection> connection);

    std::string target_;
    size_t size_;
    size_t open_ = 0;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
};

}  // namespace snortlock::backend
