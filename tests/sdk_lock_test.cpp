// The SDK's lock: one thread inside at a time, however many contend; a
// thread that sleeps while another is inside gets in once it leaves; no wake
// is lost however many threads come and go; a thread that finds the lock
// free gets in before a woken waiter has run; and a waiter passed over by
// threads that re-take the lock at once is handed it within a few re-takes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "bridge/discord/sdk_lock.h"
#include "support/rounds.h"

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

// Held far longer than a waiter stays awake, so the others sleep; each one that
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

// What a holder does inside: nothing, so threads race for the lock; give
// up its processor; hold it about as long as a waiter waits awake, so that
// waiters fall asleep around the moment it lets go; or stay longer, so that
// every other thread sleeps.
enum class Hold { Nothing, Yield, AboutTheSpin, Sleep };

void holdFor(Hold hold, int entry) {
    switch (hold) {
        case Hold::Nothing:
            break;
        case Hold::Yield:
            std::this_thread::yield();
            break;
        case Hold::AboutTheSpin: {
            auto const end = std::chrono::steady_clock::now() + std::chrono::microseconds(30 + 10 * (entry % 5));
            while (std::chrono::steady_clock::now() < end) {
            }
            break;
        }
        case Hold::Sleep:
            // A millisecond: MinGW's sleep_for returns at once below that.
            std::this_thread::sleep_for(1ms);
            break;
    }
}

struct Crowd {
    char const* name;
    int threads;
    int rounds;
    int entriesPerRound;
    Hold hold;
};

void PrintTo(Crowd const& crowd, std::ostream* out) { *out << crowd.name; }

class SdkMutexCrowd : public testing::TestWithParam<Crowd> {};

// The threads come to the lock together, round after round; a round ends
// when every thread has been in, and nobody comes to the lock until the
// next. A wake lost in a round, with nobody left to come by and wake the
// sleeper, keeps the round from ending: the test never ends.
TEST_P(SdkMutexCrowd, EveryThreadGetsInEveryRound) {
    Crowd const crowd = GetParam();
    velmora_discord::SdkMutex mutex;
    Rounds roundStart(crowd.threads, [] {});
    long entered = 0;  // guarded by mutex
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < crowd.threads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < crowd.rounds; ++round) {
                roundStart.arriveAndWait();
                for (int entry = 0; entry < crowd.entriesPerRound; ++entry) {
                    mutex.lock();
                    if (inside.fetch_add(1) != 0) {
                        overlapped = true;
                    }
                    ++entered;
                    holdFor(crowd.hold, round + thread + entry);
                    inside.fetch_sub(1);
                    mutex.unlock();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(entered, long{crowd.threads} * crowd.rounds * crowd.entriesPerRound);
}

INSTANTIATE_TEST_SUITE_P(Crowds, SdkMutexCrowd,
                         testing::Values(Crowd{"TwoRacing", 2, 5000, 4, Hold::Nothing},
                                         Crowd{"ThirtyTwoRacing", 32, 200, 4, Hold::Nothing},
                                         Crowd{"SixteenYielding", 16, 200, 4, Hold::Yield},
                                         Crowd{"EightFallingAsleepAsTheHolderLetsGo", 8, 1000, 1, Hold::AboutTheSpin},
                                         Crowd{"EightAsleepBehindEachHolder", 8, 25, 2, Hold::Sleep}),
                         [](testing::TestParamInfo<Crowd> const& crowd) { return std::string(crowd.param.name); });

// A thread woken for the lock is only given its chance: one that finds the
// lock free before the woken thread has run goes in ahead of it, rather
// than waiting for a thread the scheduler may not run for a while. Here the
// holder lets go and takes the lock again at once, while the waiter it woke
// is still on its way; it must get in first in some of the rounds (a lock
// that keeps the lock for the woken thread lets it in first in every one).
TEST(SdkMutex, AThreadThatFindsItFreeGetsInBeforeTheWokenWaiterRuns) {
    velmora_discord::SdkMutex mutex;
    constexpr int kRounds = 20;
    int retookFirst = 0;
    for (int round = 0; round < kRounds; ++round) {
        Rounds coming(2, [] {});
        std::atomic<bool> waiterIn{false};
        mutex.lock();
        std::thread waiter([&] {
            coming.arriveAndWait();
            mutex.lock();
            waiterIn.store(true);
            mutex.unlock();
        });
        coming.arriveAndWait();
        // Far past the moment a waiter stays awake: it sleeps on the lock by then.
        std::this_thread::sleep_for(20ms);
        mutex.unlock();
        mutex.lock();
        retookFirst += waiterIn.load() ? 0 : 1;
        mutex.unlock();
        waiter.join();
        EXPECT_TRUE(waiterIn.load());
    }
    EXPECT_GT(retookFirst, 0) << "the woken waiter got in first in all " << kRounds << " rounds";
}

class SdkMutexBesideRetakers : public testing::TestWithParam<int> {};

// Threads that take the lock again the moment they let go, each holding it
// far longer than the lock lets a waiter be passed over, would keep a
// waiter out for good if each release only woke it: the re-taker is in
// again before the woken waiter runs. Once the waiter has been woken and
// found the lock taken, it has been passed over, and a release soon after
// hands it the lock: it is in within a few re-takes (two, when it runs as
// soon as it is woken). Counted in re-takes, not time, with room for a
// waiter that a loaded machine runs late.
TEST_P(SdkMutexBesideRetakers, APassedOverWaiterIsHandedTheLockWithinAFewRetakes) {
    int const retakers = GetParam();
    constexpr int kMostRetakes = 50;
    // A re-taker stops here whatever happened, so a waiter kept out still gets in and the test ends.
    constexpr int kGiveUpAfter = 1000;
    velmora_discord::SdkMutex mutex;
    int retakes = 0;         // guarded by mutex
    bool waiterIn = false;   // guarded by mutex
    int retakesAtEntry = 0;  // guarded by mutex
    std::atomic<int> retakesSeen{0};
    Rounds firstRetake(2, [] {});
    std::vector<std::thread> threads;
    for (int retaker = 0; retaker < retakers; ++retaker) {
        threads.emplace_back([&] {
            for (bool done = false; !done;) {
                mutex.lock();
                retakesSeen.store(++retakes);
                if (retakes == 1) {
                    firstRetake.arriveAndWait();
                }
                done = waiterIn || retakes >= kGiveUpAfter;
                std::this_thread::sleep_for(2ms);
                mutex.unlock();
            }
        });
    }
    // Comes while the re-takers take turns.
    firstRetake.arriveAndWait();
    int const retakesAtArrival = retakesSeen.load();
    mutex.lock();
    waiterIn = true;
    retakesAtEntry = retakes;
    mutex.unlock();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_LE(retakesAtEntry - retakesAtArrival, kMostRetakes);
}

INSTANTIATE_TEST_SUITE_P(Retakers, SdkMutexBesideRetakers, testing::Values(1, 3),
                         [](testing::TestParamInfo<int> const& retakers) {
                             return std::to_string(retakers.param) + (retakers.param == 1 ? "Retaker" : "Retakers");
                         });

}  // namespace
}  // namespace velmora_tests
