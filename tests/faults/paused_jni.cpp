#include "paused_jni.h"

#include "counting_allocator.h"
#include "fake_jni.h"

namespace velmora_faults {

JNIEnv* fakeOf(JNIEnv* paused) { return reinterpret_cast<PausedJniEnv*>(paused)->fake_; }

namespace {

// One per table entry (Tag tells them apart): the fake's function, called
// with the allocator paused.
template <class Tag, class Entry>
struct PausedEntry;

template <class Tag, class Result, class... Args>
struct PausedEntry<Tag, Result(JNICALL*)(JNIEnv*, Args...)> {
    static inline Result(JNICALL* fakeEntry)(JNIEnv*, Args...) = nullptr;

    static Result JNICALL entry(JNIEnv* env, Args... args) {
        allocations::Pause const pause;
        return fakeEntry(fakeOf(env), args...);
    }
};

}  // namespace

PausedJniEnv::PausedJniEnv(JNIEnv* fake) : env_{}, fake_(fake), table_(*fake->functions) {
#define VELMORA_PAUSED_ENTRY(name)                              \
    {                                                           \
        struct Tag {};                                          \
        using Paused = PausedEntry<Tag, decltype(table_.name)>; \
        Paused::fakeEntry = fake->functions->name;              \
        table_.name = &Paused::entry;                           \
    }
    VELMORA_FAKE_JNI_FUNCTIONS(VELMORA_PAUSED_ENTRY)
#undef VELMORA_PAUSED_ENTRY
    env_.functions = &table_;
}

}  // namespace velmora_faults
