// Clang's thread-safety annotations, so the compiler checks which lock guards
// what; other compilers see nothing.
#pragma once

#include "platform_mutex.h"

#if defined(__clang__)
#define VELMORA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VELMORA_THREAD_ANNOTATION(x)
#endif

#define VELMORA_CAPABILITY(name) VELMORA_THREAD_ANNOTATION(capability(name))
#define VELMORA_SCOPED_CAPABILITY VELMORA_THREAD_ANNOTATION(scoped_lockable)
#define VELMORA_GUARDED_BY(lock) VELMORA_THREAD_ANNOTATION(guarded_by(lock))
#define VELMORA_ACQUIRED_BEFORE(...) VELMORA_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define VELMORA_ACQUIRED_AFTER(...) VELMORA_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define VELMORA_REQUIRES(...) VELMORA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define VELMORA_EXCLUDES(...) VELMORA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define VELMORA_ACQUIRE(...) VELMORA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define VELMORA_RELEASE(...) VELMORA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define VELMORA_ASSERT_CAPABILITY(x) VELMORA_THREAD_ANNOTATION(assert_capability(x))

namespace velmora_discord {

// A plain exclusive, non-recursive mutex the analysis knows about, over the
// platform's lock. It is constant-initialised and its destructor does
// nothing, so a thread still inside the library at exit finds it usable.
class VELMORA_CAPABILITY("mutex") Mutex {
public:
    constexpr Mutex() noexcept = default;
    Mutex(Mutex const&) = delete;
    Mutex& operator=(Mutex const&) = delete;

    void lock() VELMORA_ACQUIRE() { mutex_.lock(); }
    void unlock() VELMORA_RELEASE() { mutex_.unlock(); }

private:
    PlatformMutex mutex_;
};

// Holds a Mutex for the scope.
class VELMORA_SCOPED_CAPABILITY Lock {
public:
    explicit Lock(Mutex& mutex) VELMORA_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    Lock(Lock const&) = delete;
    Lock& operator=(Lock const&) = delete;
    ~Lock() VELMORA_RELEASE() { mutex_.unlock(); }

private:
    Mutex& mutex_;
};

}  // namespace velmora_discord
