// Client generations with lifecycle calls on several threads at once: the
// generation moves on when the first of overlapping nativeInit and
// nativeShutdown calls begins and when the last of them ends, so an even
// generation is a stretch in which no lifecycle call runs: one client (or
// none) stays published and only the game's pump runs. In an odd one a
// nativeShutdown may run the pump a second time, concurrently, and so
// deliver one client's secrets out of the SDK's order.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace velmora_stress {

inline bool isSteady(uint64_t generation) { return generation % 2 == 0; }

class LifecycleGenerations {
public:
    uint64_t current() const { return generation_.load(); }

    // Marks one lifecycle call, from construction to destruction.
    class Call {
    public:
        explicit Call(LifecycleGenerations& generations);
        Call(Call const&) = delete;
        Call& operator=(Call const&) = delete;
        ~Call();

    private:
        LifecycleGenerations& generations_;
    };

private:
    std::mutex mutex_;
    int callsInProgress_ = 0;  // mutex_
    std::atomic<uint64_t> generation_{0};
};

}  // namespace velmora_stress
