#include "engine/core/SerialWorker.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>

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

// A library may keep per-thread data in a key that its own exit handler deletes: the thread
// that ran its job must be gone by then, or the data is never freed.
TEST(SerialWorker, AnIdleWorkerEndsItsThreadSoWhatAJobLeftInItsKeysIsReleased) {
    static std::atomic<bool> released{false};
    pthread_key_t key;
    ASSERT_EQ(pthread_key_create(&key, [](void*) { released = true; }), 0);
    engine::SerialWorker worker;
    worker.Post([&] { pthread_setspecific(key, &key); }).wait();
    for (int i = 0; i < 500 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(released);

    bool ran = false;
    worker.Post([&] { ran = true; }).wait();
    EXPECT_TRUE(ran) << "a new job gets a new thread";
    pthread_key_delete(key);
}

}  // namespace
