#include "engine/core/SerialWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST(SerialWorker, RunsJobsOneAfterAnotherInOrderOffTheCallersThread) {
    std::vector<int> ran;  // touched by the worker only until the last future is ready
    std::vector<std::thread::id> threads;
    std::vector<std::future<void>> done;
    {
        engine::SerialWorker worker;
        for (int i = 0; i < 5; ++i)
            done.push_back(worker.Post([&, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 20 : 0));
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            }));
    }  // the destructor runs what is still queued: the first job holds up the rest
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    for (auto& future : done) EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    for (auto id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

}  // namespace
