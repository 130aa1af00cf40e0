// A JNIEnv that forwards every call to the fake JNIEnv of the calling thread
// with the counting allocator paused: a JVM's own allocations are not the
// library's operator new, and a JNI function never throws into native code.
// The JVM running out of memory is the fake's own failure switches' business.
#pragma once

#include <jni.h>

namespace velmora_faults {

class PausedJniEnv {
public:
    // Wraps fake, an env from FakeJvm::env(), for use on fake's own thread.
    explicit PausedJniEnv(JNIEnv* fake);
    PausedJniEnv(PausedJniEnv const&) = delete;
    PausedJniEnv& operator=(PausedJniEnv const&) = delete;

    JNIEnv* get() { return &env_; }

private:
    JNIEnv env_;  // first, so the JNIEnv* converts back to this object
    JNIEnv* fake_;
    JNINativeInterface_ table_;

    friend JNIEnv* fakeOf(JNIEnv* paused);
};

}  // namespace velmora_faults
