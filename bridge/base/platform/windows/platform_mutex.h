// Windows: winpthreads' std::mutex cannot be constant-initialised, so the
// lock is an SRWLOCK, which is one pointer, all zero when free
// (SRWLOCK_INIT) and has nothing to destroy. <windows.h> stays out of the
// library's headers; platform_mutex.cpp makes the calls.
#pragma once

namespace velmora_discord {

class PlatformMutex {
public:
    constexpr PlatformMutex() noexcept = default;
    PlatformMutex(PlatformMutex const&) = delete;
    PlatformMutex& operator=(PlatformMutex const&) = delete;

    void lock() noexcept;
    void unlock() noexcept;

private:
    void* srwlock_ = nullptr;
};

}  // namespace velmora_discord
