// What the lock benchmarks time, for any lock with lock() and unlock(): the
// JNI bench runs each beside std::mutex in the JVM, the Windows figures
// program beside std::mutex and SRWLOCK under Wine. Times are nanoseconds.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace velmora_bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Holds the lock without sleeping, as a pump that is busy does.
inline void busyFor(std::chrono::microseconds hold) {
    Clock::time_point const end = Clock::now() + hold;
    while (Clock::now() < end) {
    }
}

inline long long nanosBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
}

// The CPUs this process may run on, in order.
inline std::vector<int> allowedCpus() {
    std::vector<int> cpus;
#if defined(_WIN32)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    for (int cpu = 0; cpu < static_cast<int>(8 * sizeof process); ++cpu) {
        if ((process >> cpu) & 1U) {
            cpus.push_back(cpu);
        }
    }
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(static_cast<size_t>(cpu), &set)) {
            cpus.push_back(cpu);
        }
    }
#endif
    return cpus;
}

// Keeps the calling thread to cpus.
inline void pinTo(std::vector<int> const& cpus) {
#if defined(_WIN32)
    DWORD_PTR mask = 0;
    for (int const cpu : cpus) {
        mask |= DWORD_PTR{1} << cpu;
    }
    SetThreadAffinityMask(GetCurrentThread(), mask);
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int const cpu : cpus) {
        CPU_SET(static_cast<size_t>(cpu), &set);
    }
    sched_setaffinity(0, sizeof set, &set);
#endif
}

// The calling thread at the lowest priority an ordinary thread can take, as
// a game's loader thread may run: nice 19.
inline void lowestPriority() {
#if defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
#else
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

// Where the contended scenarios run: two CPUs for the threads that contend,
// and, for the frame thread, a third one of its own as a game's main thread
// has (or the last of the two on a machine with fewer).
struct Cores {
    std::vector<int> contended;
    int frame;
};

inline Cores pickCores() {
    std::vector<int> const cpus = allowedCpus();
    if (cpus.size() < 2) {
        return {cpus, cpus.empty() ? 0 : cpus.front()};
    }
    Cores cores{{cpus[0], cpus[1]}, cpus[1]};
    if (cpus.size() >= 3) {
        cores.frame = cpus[2];
    }
    return cores;
}

// A waiter asleep on the lock while another thread holds it for hold: how
// long after the release it is inside.
template <class Lock>
std::vector<long long> handOffs(int trials, std::chrono::microseconds hold) {
    std::vector<long long> delays;
    Lock lock;
    for (int trial = 0; trial < trials; ++trial) {
        std::atomic<bool> waiting{false};
        Clock::time_point released;  // written before the release, read after the waiter's entry
        lock.lock();
        std::thread waiter([&] {
            waiting.store(true);
            lock.lock();
            Clock::time_point const inside = Clock::now();
            delays.push_back(nanosBetween(released, inside));
            lock.unlock();
        });
        while (!waiting.load()) {
        }
        busyFor(hold);
        released = Clock::now();
        lock.unlock();
        waiter.join();
    }
    return delays;
}

// One thread takes the lock again the moment it lets go, holding it for
// hold each time, as a game that pumps in a tight loop on a thread of its
// own; another thread comes by now and then: how long it waits to get in.
template <class Lock>
std::vector<long long> waitsBesideRetaker(int trials, std::chrono::microseconds hold) {
    std::vector<long long> waits;
    Lock lock;
    std::atomic<bool> stop{false};
    std::thread retaker([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            lock.lock();
            busyFor(hold);
            lock.unlock();
        }
    });
    for (int trial = 0; trial < trials; ++trial) {
        // Arrivals spread over the re-taker's cycle, after a while of work
        // (not a sleep: MinGW's sleep_for returns at once below a millisecond).
        busyFor(std::chrono::microseconds(200 + 37 * (trial % 7)));
        Clock::time_point const arrived = Clock::now();
        lock.lock();
        Clock::time_point const inside = Clock::now();
        lock.unlock();
        waits.push_back(nanosBetween(arrived, inside));
    }
    stop.store(true);
    retaker.join();
    return waits;
}

// threads threads on the two contended CPUs take and let go of the lock in
// a loop, all at once, for about duration: the time per lock and unlock.
template <class Lock>
double nanosPerLock(int threads, std::chrono::milliseconds duration) {
    Cores const cores = pickCores();
    Lock lock;
    long long entries = 0;  // guarded by lock
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::vector<long long> counts(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker) {
        workers.emplace_back([&, worker] {
            pinTo(cores.contended);
            ready.fetch_add(1);
            while (!go.load()) {
                std::this_thread::yield();
            }
            long long count = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                lock.lock();
                ++entries;
                lock.unlock();
                ++count;
            }
            counts[static_cast<size_t>(worker)] = count;
        });
    }
    while (ready.load() != threads) {
        std::this_thread::yield();
    }
    Clock::time_point const start = Clock::now();
    go.store(true);
    std::this_thread::sleep_for(duration);
    stop.store(true);
    Clock::time_point const end = Clock::now();
    for (auto& worker : workers) {
        worker.join();
    }
    long long const total = std::accumulate(counts.begin(), counts.end(), 0LL);
    return static_cast<double>(nanosBetween(start, end)) / static_cast<double>(std::max(total, 1LL));
}

// The frame thread, on a CPU of its own, holds the lock for a pump; a
// loader thread, on two CPUs kept busy by three more threads, works for a
// while, comes to the lock meanwhile and falls asleep on it. The frame
// thread lets go, which wakes the loader, and takes the lock again for its
// next call at once, before the busy CPUs have let the loader run: how long
// it waits for the lock nobody holds.
template <class Lock>
std::vector<long long> frameWaitsBehindPreempted(int trials, bool lowPriorityLoader) {
    constexpr int kBusyThreads = 3;
    // A thread that has just used up its share of a busy CPU waits for the
    // others' turns once woken: the loader is preempted when its turn comes.
    constexpr std::chrono::milliseconds kLoaderWork{3};
    // Past the longest a waiter stays awake: the loader is asleep by then.
    constexpr std::chrono::microseconds kPump{200};
    Cores const cores = pickCores();
    Lock lock;
    std::atomic<bool> stop{false};
    std::atomic<int> pumping{0};  // the frame thread's trial, once it holds the lock for it
    std::atomic<int> queued{0};   // the loader's, once it comes to the lock
    std::atomic<int> done{0};     // the loader's, once it has been inside
    std::vector<std::thread> busy;
    for (int thread = 0; thread < kBusyThreads; ++thread) {
        busy.emplace_back([&] {
            pinTo(cores.contended);
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    }
    std::thread loader([&] {
        pinTo(cores.contended);
        if (lowPriorityLoader) {
            lowestPriority();
        }
        for (int seen = 0;;) {
            int trial = pumping.load();
            for (; trial == seen; trial = pumping.load()) {
                if (stop.load(std::memory_order_relaxed)) {
                    return;
                }
            }
            seen = trial;
            busyFor(kLoaderWork);
            queued.store(trial);
            lock.lock();
            lock.unlock();
            done.store(trial);
        }
    });
    std::vector<long long> waits;
    std::thread frame([&] {
        pinTo({cores.frame});
        for (int trial = 1; trial <= trials; ++trial) {
            lock.lock();
            pumping.store(trial);
            while (queued.load() != trial) {
            }
            busyFor(kPump);
            lock.unlock();
            Clock::time_point const arrived = Clock::now();
            lock.lock();
            Clock::time_point const inside = Clock::now();
            lock.unlock();
            waits.push_back(nanosBetween(arrived, inside));
            while (done.load() != trial) {
            }
        }
    });
    frame.join();
    stop.store(true);
    loader.join();
    for (auto& thread : busy) {
        thread.join();
    }
    return waits;
}

}  // namespace velmora_bench
