// Fails the run when any thread it watches stops making progress, as it
// would in a deadlock: a hung test would otherwise only end at ctest's
// timeout, with nothing said about why.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

namespace velmora_stress {

class Watchdog {
public:
    // Watches the threads' progress, one counter each that its thread counts
    // up as it goes, from now until stop().
    Watchdog(std::span<std::atomic<uint64_t> const> progress, std::chrono::seconds patience);
    Watchdog(Watchdog const&) = delete;
    Watchdog& operator=(Watchdog const&) = delete;
    ~Watchdog();

    void stop();

private:
    void watch();

    std::span<std::atomic<uint64_t> const> progress_;
    std::chrono::seconds const patience_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmora_stress
