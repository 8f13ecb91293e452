#include "IoThreads.h"

#include <thread>

namespace snortlock::backend::bench {

IoThreads::IoThreads(size_t count) {
    // A hint of one: each context is run by one thread only.
    for (size_t i = 0; i < count; ++i) contexts_.push_back(std::make_unique<boost::asio::io_context>(1));
}

void IoThreads::Run() {
    std::vector<std::thread> threads;
    for (auto& context : contexts_) threads.emplace_back([&context] { context->run(); });
    for (auto& thread : threads) thread.join();
    for (auto& context : contexts_) context->restart();
}

}  // namespace snortlock::backend::bench
