// The SDK's lock: one thread inside at a time, however many contend, a
// thread that sleeps while another is inside gets in once it leaves, and
// waiters get in in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bridge/discord/sdk_lock.h"

namespace velmora_tests {
namespace {

using namespace std::chrono_literals;

TEST(SdkMutex, LetsOneThreadInAtATime) {
    velmora_discord::SdkMutex mutex;
    constexpr int kThreads = 8;
    constexpr int kEntries = 20000;
    long entered = 0;  // guarded by mutex: a race here is ThreadSanitizer's to report
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            for (int entry = 0; entry < kEntries; ++entry) {
                mutex.lock();
                if (inside.fetch_add(1) != 0) {
                    overlapped = true;
                }
                ++entered;
                inside.fetch_sub(1);
                mutex.unlock();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(entered, long{kThreads} * kEntries);
}

// Held far longer than the next waiter stays awake, so the others sleep; each one that
// sleeps gets in once the holder lets go.
TEST(SdkMutex, ASleeperGetsInOnceTheHolderLetsGo) {
    velmora_discord::SdkMutex mutex;
    for (int round = 0; round < 20; ++round) {
        mutex.lock();
        std::atomic<int> gotIn{0};
        std::vector<std::thread> sleepers;
        for (int sleeper = 0; sleeper < 3; ++sleeper) {
            sleepers.emplace_back([&] {
                mutex.lock();
                ++gotIn;
                mutex.unlock();
            });
        }
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(gotIn.load(), 0) << "a thread got in while another held the lock";
        mutex.unlock();
        for (auto& sleeper : sleepers) {
            sleeper.join();
        }
        EXPECT_EQ(gotIn.load(), 3);
    }
}

// A ticket lock: the threads that find it held get in in the order they came,
// so none is kept out by others that keep coming.
TEST(SdkMutex, WaitersGetInInTheOrderTheyCame) {
    velmora_discord::SdkMutex mutex;
    constexpr int kWaiters = 4;
    std::vector<int> order;  // guarded by mutex
    std::vector<std::thread> waiters;
    mutex.lock();
    for (int waiter = 0; waiter < kWaiters; ++waiter) {
        waiters.emplace_back([&mutex, &order, waiter] {
            mutex.lock();
            order.push_back(waiter);
            mutex.unlock();
        });
        // Time for it to take its ticket and fall asleep before the next one comes.
        std::this_thread::sleep_for(100ms);
    }
    mutex.unlock();
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace velmora_tests
