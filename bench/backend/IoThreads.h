#pragma once
// A few io_contexts, each run by a thread of its own, so that the coroutines on one of them
// never share anything with another's and need no lock.
#include <boost/asio/io_context.hpp>
#include <memory>
#include <vector>

namespace snortlock::backend::bench {

class IoThreads {
public:
    explicit IoThreads(size_t count);

    // Context i (modulo the count), for work spread over all of them.
    boost::asio::io_context& operator[](size_t i) { return *contexts_[i % contexts_.size()]; }
    // Runs every context on its own thread until none has work left; they may then take more.
    void Run();

private:
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
};

}  // namespace snortlock::backend::bench
